// The variables through which kalderon's control side and its drawing engine meet.
//
// Coordinates are fixed point: a signed 32-bit value is the real number times 2^29.
// The control side fills these before every drawing and on every zoom-box key; the engine
// routines take no arguments and read them directly.
#pragma once

#include <cstdint>

namespace kalderon {

constexpr int kCoordinateSlots = 2048;

extern uint16_t screen_width;     // pixels per row of the current mode
extern uint16_t screen_height;    // pixel rows
extern uint16_t access_method;    // 1 BIOS, 2 planar, 3 linear; anything else is taken as 1
extern uint16_t color_count;      // 2, 4, 16 or 256
extern int16_t iteration_limit;   // 150
extern int32_t column_x[kCoordinateSlots];  // real part of each pixel column
extern int32_t row_y[kCoordinateSlots];     // imaginary part of each pixel row, row 0 at the top
extern int16_t box_left, box_right, box_top, box_bottom;  // zoom box edges, inclusive

}  // namespace kalderon
