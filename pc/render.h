// The picture a machine shows: its video memory turned into pixels, as a monitor would.
#pragma once

#include <cstdint>

#include "machine.h"

namespace pc {

constexpr int kMaxRenderWidth = 1024;
constexpr int kMaxRenderHeight = 768;

// The colour index of every pixel of the current mode (graphics modes), row by row.
// Returns false in text mode. `out` must hold width x height bytes.
bool render_indices(const Machine& m, uint8_t* out);

// The screen as 0x00RRGGBB pixels at 1:1: text mode as 80 x 25 cells of the 8 x 16 font
// (640 x 400), graphics modes at their size through the palette. `cursor_on` draws the text
// cursor (its shape from the machine; hidden when start > end). Returns width and height.
void render_rgb(const Machine& m, uint32_t* out, int* width, int* height, bool cursor_on);

}  // namespace pc
