// The places that the viewer's run-time error reports name: one segment per module, one
// offset per place in it.
#pragma once

#include <cstdint>

namespace meshview {

constexpr uint16_t kReaderSegment = 0x1000;
constexpr uint16_t kFilePlace = 0x0040;      // opening or reading the mesh file
constexpr uint16_t kRoundingPlace = 0x0120;  // a corner that cannot be rounded

constexpr uint16_t kDrawingSegment = 0x1100;
constexpr uint16_t kProjectPlace = 0x0030;   // a coordinate that cannot be rounded

}  // namespace meshview
