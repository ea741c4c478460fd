// Turning the current view into the per-column and per-row coordinates of a picture.
#pragma once

#include <cstdint>

namespace kalderon {

extern int32_t x_step, y_step;          // distance between neighbouring columns / rows
extern int16_t box_step_x, box_step_y;  // columns / rows one shrink takes off each side
extern bool box_enabled;                // cleared when the view is finer than the format allows

// screen_width / 40 and screen_height / 40, with their own values for 640 x 350, 720 x 512
// and 1024 x 768.
void set_box_steps();

// The pixel steps of the current view. A step that is not positive (a view narrower than one
// unit per pixel, or reversed edges) sets both steps to 1 and disables the zoom box.
void set_pixel_steps();

// column_x from xmin rightwards and row_y from ymax downwards, by the pixel steps.
void fill_coordinates();

// With the zoom box disabled, the view becomes exactly what is drawn.
void trim_view();

// Everything before a mode is switched on: box steps, pixel steps, coordinates, trimming and
// the history record, in that order.
void prepare_picture();

}  // namespace kalderon
