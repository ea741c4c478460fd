#include "explorer/engine/zoom_box.h"

#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/view_state.h"

namespace kalderon {

uint32_t outline_points[kOutlineCapacity];
uint8_t outline_saved[kOutlineCapacity];
uint16_t outline_count = 0;

namespace {

// Appends one outline point; a box larger than the explorer ever makes is cut at the store's end.
void add_point(uint32_t point) {
    if (outline_count < kOutlineCapacity) outline_points[outline_count++] = point;
}

// Points first + step, first + 2 step, ... while below last.
void add_side(uint32_t first, uint32_t last, uint32_t step) {
    for (uint32_t p = first + step; p < last && outline_count < kOutlineCapacity; p += step) {
        outline_points[outline_count++] = p;
    }
}

}  // namespace

void draw_zoom_box() {
    const uint32_t width = screen_width;
    const uint32_t left = static_cast<uint16_t>(box_left);
    const uint32_t right = static_cast<uint16_t>(box_right);
    const uint32_t top = static_cast<uint16_t>(box_top);
    const uint32_t bottom = static_cast<uint16_t>(box_bottom);

    // Wider boxes are dotted so that the outline stays within the store.
    const uint32_t box_width = right - left;
    uint32_t step_across = 1;
    uint32_t step_down = width;
    if (8 * box_width >= width) {
        step_across = 2;
        step_down = 2 * width;
        if (4 * box_width >= width) {
            step_across = 4;
            step_down = 3 * width;
        }
    }

    uint8_t color = static_cast<uint8_t>(static_cast<uint8_t>(color_count) - 1);
    if (color > 15) color = 15;

    // Put back the picture under the previous outline, last point first.
    for (int i = outline_count - 1; i >= 0; --i) {
        pixel_index = outline_points[i];
        write_pixel(outline_saved[i]);
    }

    const uint32_t top_left = top * width + left;
    const uint32_t top_right = top * width + right;
    const uint32_t bottom_left = bottom * width + left;
    const uint32_t bottom_right = bottom * width + right;
    outline_count = 0;
    add_point(top_left);
    add_point(top_right);
    add_point(bottom_left);
    add_point(bottom_right);
    add_side(top_left, top_right, step_across);
    add_side(bottom_left, bottom_right, step_across);
    add_side(top_left, bottom_left, step_down);
    add_side(top_right, bottom_right, step_down);

    // Save every point before drawing any, so the saved colours are the picture's own.
    for (int i = outline_count - 1; i >= 0; --i) {
        pixel_index = outline_points[i];
        outline_saved[i] = read_pixel();
    }
    for (int i = outline_count - 1; i >= 0; --i) {
        pixel_index = outline_points[i];
        write_pixel(color);
    }
    if (write_pixel == planar_write_pixel) planar_reset();
}

}  // namespace kalderon
