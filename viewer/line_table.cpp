/*
 * Holds the slots; clearing zeroes lengths only, leaving old bytes and line_count.
 */
#include "viewer/line_table.h"

namespace lektor {

LineSlot line_table[kSlotCount];
int16_t line_count = 1;

void clear_lines() {
    for (LineSlot& slot : line_table) {
        slot.length = 0;
    }
}

}  // namespace lektor
