// Iteration counts of a picture worked out row by row ahead of the drawing pass, by helper
// threads and by the drawing thread itself while it waits for a row, with whatever else the
// pass works out of a row's counts.
#pragma once

#include <cstdint>

#include "explorer/engine/count_rows.h"

namespace kalderon {

struct PassShape {
    const int32_t* column_x;
    const int32_t* row_y;
    uint16_t width;
    uint16_t height;
    int16_t limit;  // >= 2
    CountRows count_rows;
    int helpers;    // helper threads to use (0: the calling thread alone)
    // Called with each row's counts by the thread that worked them out, before the row is
    // ready (nullptr: nothing more to do).
    void (*row_done)(uint16_t width, uint16_t row, const uint16_t* counts);
};

// Starts working out the rows of `shape`. The inputs must not change until end_rows().
void begin_rows(const PassShape& shape);
// The counts of `row` (width entries), once they are ready; rows may be asked in any order.
const uint16_t* row_counts(uint16_t row);
// Stops the work of the pass and waits until no helper thread reads its inputs any more.
void end_rows();

}  // namespace kalderon
