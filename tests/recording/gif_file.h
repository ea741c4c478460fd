// Reading a recording back with giflib, and PNG screenshots with libpng, for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rectest {

// A frame as stored (its rectangle, table and control block) and the logical screen as it
// shows after the frame is drawn over the ones before.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;  // the frame's rectangle
    int delay_cs = -1;     // from the frame's graphics control block; -1 without one
    int transparent = -1;  // its transparent index, -1 for none
    int disposal = -1;
    std::vector<std::array<uint8_t, 3>> colours;  // the frame's own colour table
    // The logical screen after the frame: for each pixel the index it was last drawn with
    // (in the table of the frame that drew it) and its colour.
    std::vector<uint8_t> indices;
    std::vector<uint32_t> screen;
    int screen_width = 0;
    uint32_t rgb(int x, int y) const {
        return screen.at(static_cast<size_t>(y) * static_cast<size_t>(screen_width) + static_cast<size_t>(x));
    }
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
