// A picture of RGB pixels, as a test reads it from a PNG file or from a window, and what the
// tests of windows and terminals compare of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pctest {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
};
std::optional<Image> read_png_file(const std::string& path);

// Whether no channel of the two RGB pixels differs by more than `tolerance`.
bool pixels_near(const uint8_t* a, const uint8_t* b, int tolerance);

// Where a picture stands in an image: the box of every pixel that is not black (all zero
// when every pixel is).
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
Box lit_box(const Image& img);

}  // namespace pctest
