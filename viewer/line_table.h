// The loaded text: one slot per line of the file, read by the page display.
#pragma once

#include <cstdint>

namespace lektor {

constexpr int kSlotCount = 781;    // slots 0 to 780; slot 0 and slot 780 are never filled
constexpr int kSlotRoom = 80;      // bytes a slot keeps; the rest of a longer line is dropped
constexpr int16_t kLastSlot = 780; // reaching it while loading means the file is too large

// A length-prefixed byte string.
struct LineSlot {
    uint8_t length;
    uint8_t bytes[kSlotRoom];
};

extern LineSlot line_table[kSlotCount];
// One more than the number of filled slots after a complete load.
extern int16_t line_count;

// Empties every slot.
void clear_lines();

}  // namespace lektor
