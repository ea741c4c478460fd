// The wire frame: every vertex projected parallel along z onto the 640 x 480 screen, one
// model unit to one pixel, and the visible edges of the faces as line segments in order.
#pragma once

#include <cstdint>

namespace meshview {

struct ScreenPoint {
    int16_t x;
    int16_t y;
};

constexpr int32_t kScreenOriginX = 320;  // where the model's (0, 0, 0) is drawn
constexpr int32_t kScreenOriginY = 200;
constexpr uint8_t kWireColour = 4;       // red

// (rounded x + 320, rounded y + 200) of vertex slot `slot`, each the low 16 bits of a 32-bit
// sum. False when the slot is not in the table or a coordinate cannot be rounded.
bool project(uint16_t slot, ScreenPoint& out);

// Receives the segments of draw_wireframe in order.
using LineSink = void (*)(ScreenPoint from, ScreenPoint to, void* context);

// Every visible edge of faces 0 to face_count - 1 (at most the table) to `sink`: an edge is
// drawn when its flag is 1, the face's smoothing number names neither end, and both ends name
// a slot of the table. Returns 0, or 207 when a coordinate cannot be rounded (drawing stops).
uint8_t draw_wireframe(LineSink sink, void* context);

}  // namespace meshview
