// Iteration counts of whole rows, worked out ahead of the drawing pass.
#pragma once

#include <cstdint>

namespace kalderon {

// One stretch of work: rows first_row .. first_row + row_count - 1 of the picture, every
// column 0 .. width - 1, with the points column_x[column], row_y[row]. counts receives
// escape_count of each pixel at (row - first_row) * width + column. limit >= 2.
struct RowWork {
    const int32_t* column_x;
    const int32_t* row_y;
    uint16_t width;
    uint16_t first_row;
    uint16_t row_count;
    int16_t limit;
    uint16_t* counts;
};

using CountRows = void (*)(const RowWork& work);

// One pixel after the other.
void count_rows_plain(const RowWork& work);

#if defined(__x86_64__) || defined(__i386__)
#define KALDERON_HAVE_AVX2_KERNEL 1
// Sixteen pixels in flight in AVX2 lanes; only for processors that have AVX2.
void count_rows_avx2(const RowWork& work);
#endif

// The fastest of the above that this processor runs.
CountRows best_count_rows();

}  // namespace kalderon
