// Steering and sizing the zoom box over the picture, and the view it frames.
#pragma once

#include <cstdint>

namespace kalderon {

// The ten keys that move, shrink or expand the box.
bool is_box_key(int16_t code);

// Moves or resizes the box for a box key while the box is enabled. A change that would cross
// the screen's edge, or shrink the box past its smallest size, is refused whole.
void change_box(int16_t code);

// The current view becomes the coordinates of the box's edges (only while the box is enabled;
// the outline is then drawn by the caller).
void view_from_box();

// The box covers the whole screen.
void reset_box();

}  // namespace kalderon
