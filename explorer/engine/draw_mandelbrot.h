// One whole picture of the Mandelbrot set from the shared view state.
#pragma once

#include <cstdint>

namespace kalderon {

// The engine's linear pixel index: row * screen_width + column, row 0 at the top.
extern uint32_t pixel_index;

// Draws every pixel; returns 0 when the picture is complete, 1 when a waiting key stopped it
// (the key stays in the keyboard buffer).
int16_t draw_mandelbrot();

}  // namespace kalderon
