// The picture a screen snapshot shows, as a monitor would: 0x00RRGGBB pixels at 1:1.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>

#include "pc/model/display.h"

namespace pc {

// Text mode as 80 x 25 cells of the 8 x 16 font (640 x 400), the attribute's low nibble the
// foreground, bits 4-6 the background, bit 7 (blink) shown steady; `cursor_on` draws the
// cursor in its cell's foreground over the lines of its shape. Graphics modes at their size
// through the palette. `out` holds s.width x s.height pixels.
void render_rgb(const Screen& s, uint32_t* out, bool cursor_on);

// The same for the rows of pixels [first_row, last_row) only (text mode: rows of pixels of
// the 640 x 400 picture), for front ends that convert only what changed.
void render_rgb_rows(const Screen& s, uint32_t* out, int first_row, int last_row, bool cursor_on);

// The same picture as indices into s.palette (text mode: the 16 text colours), for formats
// that carry a palette: render_rgb's pixel is always s.palette[index]. `out` holds s.width x
// s.height bytes.
void render_indices(const Screen& s, uint8_t* out, bool cursor_on);

}  // namespace pc
