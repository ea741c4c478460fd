/*
 * Moves, shrinks and expands the zoom box, whose four edges are inclusive pixel positions, and
 * turns it into a view. change_box tests the screen's edges before a move, while shrink and expand
 * test their own limits, so a refused key leaves all four edges as they were. view_from_box looks
 * the edges up in column_x and row_y, so those tables must still describe the picture on the
 * screen.
 */
#include "explorer/box_control.h"

#include "explorer/current_view.h"
#include "explorer/key_codes.h"
#include "explorer/view_geometry.h"
#include "explorer/view_state.h"

namespace kalderon {

namespace {

void move_horizontally(int delta) {
    box_left = static_cast<int16_t>(box_left + delta);
    box_right = static_cast<int16_t>(box_right + delta);
}

void move_vertically(int delta) {
    box_top = static_cast<int16_t>(box_top + delta);
    box_bottom = static_cast<int16_t>(box_bottom + delta);
}

void open_out_vertically(int rows) {
    box_top = static_cast<int16_t>(box_top - rows);
    box_bottom = static_cast<int16_t>(box_bottom + rows);
}

void shrink() {
    const int w = screen_width;
    const int h = screen_height;
    // A shrink takes two steps off each dimension, so one longer than three steps keeps more than
    // one and the edges cannot cross.
    if (!(box_right - box_left > 3 * box_step_x && box_bottom - box_top > 3 * box_step_y)) return;
    // On these two screens the full height is first opened out by a few rows, so that the
    // box after the first shrink has the proportions of the box steps (16:9 and 4:3).
    const bool full_height = box_top == 0 && box_bottom == h - 1;
    // Rows -5 to 354 make 360, and 640:360 is 16:9.
    if (full_height && w == 640 && h == 350) open_out_vertically(5);
    // Rows -14 to 525 make 540, and 720:540 is 4:3.
    if (full_height && w == 720 && h == 512) open_out_vertically(14);
    box_left = static_cast<int16_t>(box_left + box_step_x);
    box_right = static_cast<int16_t>(box_right - box_step_x);
    box_top = static_cast<int16_t>(box_top + box_step_y);
    box_bottom = static_cast<int16_t>(box_bottom - box_step_y);
}

void expand() {
    const int w = screen_width;
    const int h = screen_height;
    // All four sides need room: with w 640 and a step of 16, box_right may be 623 at most and
    // lands on 639.
    if (!(box_step_x <= box_left && box_right < w - box_step_x && box_step_y <= box_top &&
          box_bottom < h - box_step_y))
        return;
    box_left = static_cast<int16_t>(box_left - box_step_x);
    box_right = static_cast<int16_t>(box_right + box_step_x);
    box_top = static_cast<int16_t>(box_top - box_step_y);
    box_bottom = static_cast<int16_t>(box_bottom + box_step_y);
}

}  // namespace

bool is_box_key(int16_t code) {
    switch (code) {
    case kKeyLeft: case kKeyRight: case kKeyUp: case kKeyDown:
    case kKeyCtrlLeft: case kKeyCtrlRight: case kKeyCtrlUp: case kKeyCtrlDown:
    case kKeyPageUp: case kKeyPageDown:
        return true;
    default:
        return false;
    }
}

void change_box(int16_t code) {
    if (!box_enabled) return;
    const int w = screen_width;
    const int h = screen_height;
    switch (code) {
    case kKeyLeft: if (box_left >= 1) move_horizontally(-1); break;
    case kKeyRight: if (box_right < w - 1) move_horizontally(1); break;
    case kKeyUp: if (box_top >= 1) move_vertically(-1); break;
    case kKeyDown: if (box_bottom < h - 1) move_vertically(1); break;
    // A long move is not shortened to fit: at box_left 3 the box stays, and single steps must take
    // it to column 0.
    case kKeyCtrlLeft: if (box_left >= 5) move_horizontally(-5); break;
    case kKeyCtrlRight: if (box_right < w - 5) move_horizontally(5); break;
    case kKeyCtrlUp: if (box_top >= 5) move_vertically(-5); break;
    case kKeyCtrlDown: if (box_bottom < h - 5) move_vertically(5); break;
    case kKeyPageUp: shrink(); break;
    case kKeyPageDown: expand(); break;
    default: break;
    }
}

void view_from_box() {
    if (!box_enabled) return;
    xmin = column_x[box_left];
    xmax = column_x[box_right];
    // Rows count downwards while the imaginary axis rises, so the bottom row gives the smaller
    // value.
    ymin = row_y[box_bottom];
    ymax = row_y[box_top];
}

void reset_box() {
    box_left = 0;
    box_right = static_cast<int16_t>(screen_width - 1);
    box_top = 0;
    box_bottom = static_cast<int16_t>(screen_height - 1);
}

}  // namespace kalderon
