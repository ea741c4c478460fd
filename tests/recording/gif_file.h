// Reading a recording back with giflib, and PNG screenshots with libpng, for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rectest {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay_cs = -1;  // from the frame's graphics control block; -1 without one
    std::vector<std::array<uint8_t, 3>> colours;  // the frame's own colour table
    std::vector<uint8_t> indices;
    uint32_t rgb(int x, int y) const;  // 0x00RRGGBB of a pixel of the frame
};

struct GifFile {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;  // the logical screen
    bool loops_forever = false;
    std::vector<GifFrame> frames;
    int total_delay_cs() const;
};

GifFile read_gif(const std::string& path);

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};
RgbPicture read_png(const std::string& path);

}  // namespace rectest
