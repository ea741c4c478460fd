// A picture of RGB pixels, as a test reads it from a PNG file or from a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termtest {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
std::optional<Image> read_png_file(const std::string& path);

}  // namespace termtest
