// Compiled with AVX2 enabled; called only when the processor reports AVX2. It includes no
// header with inline functions that other files also use, so that no copy built for AVX2
// can stand in for theirs at link time.
#include <immintrin.h>

#include "explorer/engine/count_rows.h"

namespace kalderon {

namespace {

// Pixels in flight: kGroups vectors of four 64-bit lanes. Each lane keeps its 32-bit values
// in the low half; the signed 32 x 32 -> 64 products (vpmuldq) read only that half, and
// the low halves of sums and differences wrap exactly as 32-bit arithmetic does.
constexpr int kGroups = 3;
constexpr int kLanes = 4 * kGroups;
constexpr uint32_t kIdle = 0xFFFFFFFFu;
// An idle lane iterates c = 0, which never escapes, with more steps left than any pass needs.
constexpr int32_t kIdleSteps = 1 << 30;

// The lanes' pixels, their iterations still allowed, and where the next pixel comes from.
struct Feed {
    const RowWork& work;
    uint32_t total;
    uint32_t next;
    uint32_t next_column;
    uint32_t next_row;
    uint32_t live;            // lanes with a pixel
    uint32_t pixel[kLanes];   // the pixel of the work in each lane, or kIdle
    int32_t steps[kLanes];    // iterations the lane's pixel may still take
};

struct Group {
    __m256i x, y, d, x0, y0;
};

// The next pixel of the work, or an idle point, into lane i of group g, in the registers:
// writing the lane through memory would stall the next load of the whole vector.
void restart_lane(Feed& f, Group& g, int i, int lane) {
    const __m256i mask = _mm256_cmpeq_epi64(_mm256_set_epi64x(3, 2, 1, 0), _mm256_set1_epi64x(i));
    int64_t x0 = 0, y0 = 0;
    if (f.next < f.total) {
        f.pixel[lane] = f.next++;
        f.steps[lane] = f.work.limit;
        x0 = f.work.column_x[f.next_column];
        y0 = f.work.row_y[f.next_row];
        if (++f.next_column == f.work.width) {
            f.next_column = 0;
            ++f.next_row;
        }
        ++f.live;
    } else {
        f.pixel[lane] = kIdle;
        f.steps[lane] = kIdleSteps;
    }
    g.x = _mm256_andnot_si256(mask, g.x);
    g.y = _mm256_andnot_si256(mask, g.y);
    g.d = _mm256_andnot_si256(mask, g.d);
    g.x0 = _mm256_blendv_epi8(g.x0, _mm256_set1_epi64x(x0), mask);
    g.y0 = _mm256_blendv_epi8(g.y0, _mm256_set1_epi64x(y0), mask);
}

}  // namespace

void count_rows_avx2_hand(const RowWork& work) {
    Feed f{work, static_cast<uint32_t>(work.width) * work.row_count, 0, 0, work.first_row, 0, {}, {}};
    Group g[kGroups];
    for (int k = 0; k < kGroups; ++k) {
        g[k] = Group{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                     _mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int i = 0; i < 4; ++i) restart_lane(f, g[k], i, 4 * k + i);
    }

    const __m256i below_four = _mm256_set1_epi64x(0x7FFFFFFF);  // x^2 + y^2 < 4.0 in raw units
    while (f.live > 0) {
        // Step all lanes together until one escapes or the lane with the fewest steps left
        // has taken them all; the step counts are kept per lane outside the loop.
        int32_t run = kIdleSteps;
        for (int l = 0; l < kLanes; ++l) run = f.steps[l] < run ? f.steps[l] : run;
        int32_t taken = 0;
        int escaped[kGroups];
        for (;;) {
            ++taken;
            __m256i any = _mm256_setzero_si256();
            __m256i out[kGroups];
#pragma GCC unroll 8
            for (int k = 0; k < kGroups; ++k) {
                // 2xy: bits 28..59 of the product, whichever way its sign is shifted in.
                const __m256i t = _mm256_srli_epi64(_mm256_mul_epi32(g[k].x, g[k].y), 28);
                g[k].y = _mm256_add_epi64(t, g[k].y0);
                g[k].x = _mm256_add_epi64(g[k].d, g[k].x0);
                // x^2 >= 2^60 gives x2 >= 2^31, so one test of the sum also covers
                // |x| >= 2 and |y| >= 2; the 64-bit lanes cannot overflow here.
                const __m256i x2 = _mm256_srli_epi64(_mm256_mul_epi32(g[k].x, g[k].x), 29);
                const __m256i y2 = _mm256_srli_epi64(_mm256_mul_epi32(g[k].y, g[k].y), 29);
                g[k].d = _mm256_sub_epi64(x2, y2);
                out[k] = _mm256_cmpgt_epi64(_mm256_add_epi64(x2, y2), below_four);
                any = _mm256_or_si256(any, out[k]);
            }
            if (_mm256_movemask_pd(_mm256_castsi256_pd(any)) != 0 || taken == run) {
#pragma GCC unroll 8
                for (int k = 0; k < kGroups; ++k) escaped[k] = _mm256_movemask_pd(_mm256_castsi256_pd(out[k]));
                break;
            }
        }

        // Count the steps and finish the lanes that escaped or used up their steps. The
        // escaping step itself is not counted.
#pragma GCC unroll 8
        for (int k = 0; k < kGroups; ++k) {
            unsigned finished = static_cast<unsigned>(escaped[k]);
            for (int i = 0; i < 4; ++i) {
                const int lane = 4 * k + i;
                f.steps[lane] -= taken - static_cast<int32_t>((finished >> i) & 1);
                if (f.steps[lane] == 0) finished |= 1u << i;
            }
            while (finished != 0) {
                const int i = __builtin_ctz(finished);
                finished &= finished - 1;
                const int lane = 4 * k + i;
                if (f.pixel[lane] == kIdle) continue;
                f.work.counts[f.pixel[lane]] = static_cast<uint16_t>(work.limit - f.steps[lane]);
                --f.live;
                restart_lane(f, g[k], i, lane);
            }
        }
    }
}

}  // namespace kalderon
