/*
 * Derives the grid of picture coordinates from the view's edges and the screen size.
 * prepare_picture runs the stages in the order they depend on one another: coordinates need the
 * pixel steps, and trimming needs the last coordinates and the flag the steps may have cleared.
 * Recording comes last, so the history gets the trimmed edges.
 */
#include "explorer/view_geometry.h"

#include "explorer/current_view.h"
#include "explorer/view_history.h"
#include "explorer/view_state.h"

namespace kalderon {

int32_t x_step = 1, y_step = 1;
int16_t box_step_x = 8, box_step_y = 5;
bool box_enabled = true;

void set_box_steps() {
    const int16_t w = static_cast<int16_t>(screen_width);
    const int16_t h = static_cast<int16_t>(screen_height);
    if (w == 640 && h == 350) {
        box_step_x = 16;
        box_step_y = 9;
    } else if (w == 720 && h == 512) {
        box_step_x = 20;
        box_step_y = 15;
    } else if (w == 1024 && h == 768) {
        box_step_x = 32;
        box_step_y = 24;
    } else {
        box_step_x = static_cast<int16_t>(w / 40);
        box_step_y = static_cast<int16_t>(h / 40);
    }
}

void set_pixel_steps() {
    // Rounds towards zero: 1000 units over 320 columns give 1000 / 319 = 3, so the last column
    // lies 957 from xmin.
    x_step = (xmax - xmin) / (static_cast<int32_t>(screen_width) - 1);
    y_step = (ymax - ymin) / (static_cast<int32_t>(screen_height) - 1);
    if (x_step <= 0 || y_step <= 0) {
        box_enabled = false;
        x_step = 1;
        y_step = 1;
    }
}

void fill_coordinates() {
    column_x[0] = xmin;
    for (int i = 1; i < screen_width; ++i) column_x[i] = column_x[i - 1] + x_step;
    row_y[0] = ymax;
    for (int j = 1; j < screen_height; ++j) row_y[j] = row_y[j - 1] - y_step;
}

void trim_view() {
    if (box_enabled) return;
    xmax = column_x[screen_width - 1];
    ymin = row_y[screen_height - 1];
}

void prepare_picture() {
    set_box_steps();
    set_pixel_steps();
    fill_coordinates();
    trim_view();
    record_history();
}

}  // namespace kalderon
