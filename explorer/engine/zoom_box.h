// The zoom box outline over the picture.
#pragma once

#include <cstdint>

namespace kalderon {

constexpr int kOutlineCapacity = 1028;
extern uint32_t outline_points[kOutlineCapacity];
extern uint8_t outline_saved[kOutlineCapacity];
extern uint16_t outline_count;

// Puts back the pixels under the previous outline, then saves and draws the outline of the
// box in box_left .. box_bottom.
void draw_zoom_box();

}  // namespace kalderon
