// The video modes our adapter knows and what a mode set does to the machine.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>
#include <span>

#include "pc/model/machine.h"

namespace pc {

struct VideoModeInfo {
    uint16_t ax;      // AX of the mode set (AH = 00h, AL = mode number)
    uint16_t bx;      // BX that selects an extended mode with AX = 0070h, else 0
    VideoMemory memory;
    uint16_t width;   // pixels
    uint16_t height;
    uint16_t colors;  // 2, 4, 16 or 256
};

// The mode that a mode set with these registers selects; nullptr when the adapter has none.
// AL bit 7 (keep the memory) is ignored here.
const VideoModeInfo* find_video_mode(uint16_t ax, uint16_t bx);

// Every mode the adapter knows.
std::span<const VideoModeInfo> adapter_modes();

// Switches the machine into `mode`: the mode state, the default palette, the graphics
// controller and map mask as the BIOS leaves them, cursor home with the BIOS's shape, and
// (with `clear`) the mode's memory cleared.
void set_video_mode(Machine& m, const VideoModeInfo& mode, bool clear);

// The default palette of a mode with `colors` colours (and mode number, for the CGA modes),
// as 0..255 RGB for all 256 entries. Exposed for the palette's tests.
void default_palette(uint16_t colors, uint8_t mode_number, uint8_t out[256][3]);

}  // namespace pc
