/*
 * Gives the shared view variables their starting values: 320 x 200 pixels with a zoom box around
 * the whole screen.
 */
#include "explorer/view_state.h"

namespace kalderon {

uint16_t screen_width = 320;
uint16_t screen_height = 200;
uint16_t access_method = 3;
uint16_t color_count = 256;
int16_t iteration_limit = 150;
int32_t column_x[kCoordinateSlots];
int32_t row_y[kCoordinateSlots];
int16_t box_left = 0, box_right = 319, box_top = 0, box_bottom = 199;

}  // namespace kalderon
