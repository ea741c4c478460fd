#include "explorer/engine/count_rows.h"

#include "explorer/engine/escape_count.h"

namespace kalderon {

void count_rows_plain(const RowWork& work) {
    uint16_t* out = work.counts;
    for (uint32_t r = 0; r < work.row_count; ++r) {
        const int32_t y0 = work.row_y[work.first_row + r];
        for (uint32_t c = 0; c < work.width; ++c) *out++ = escape_count(work.column_x[c], y0, work.limit);
    }
}

CountRows best_count_rows() {
#ifdef KALDERON_HAVE_AVX2_KERNEL
    if (__builtin_cpu_supports("avx2")) return count_rows_avx2;
#endif
    return count_rows_plain;
}

}  // namespace kalderon
