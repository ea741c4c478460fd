// Compiled with AVX2 enabled; called only when the processor reports AVX2.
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
// An idle lane iterates c = 0, which never escapes, with a budget it never uses up.
constexpr int64_t kIdleBudget = int64_t{1} << 62;

struct Lanes {
    alignas(32) int64_t x[kLanes];
    alignas(32) int64_t y[kLanes];
    alignas(32) int64_t d[kLanes];  // x^2 - y^2 of the last step
    alignas(32) int64_t x0[kLanes];
    alignas(32) int64_t y0[kLanes];
    // Iterations still allowed, minus one: it turns negative when the limit is reached.
    alignas(32) int64_t budget[kLanes];
    alignas(32) int64_t escaped[kLanes];  // all ones where the last step escaped
    uint32_t pixel[kLanes];               // the pixel of the work in this lane, or kIdle
};

}  // namespace

void count_rows_avx2(const RowWork& work) {
    const uint32_t total = static_cast<uint32_t>(work.width) * work.row_count;
    const int16_t limit = work.limit;
    Lanes s;
    uint32_t next = 0, next_column = 0, next_row = work.first_row;
    uint32_t live = 0;

    auto start_pixel = [&](int l) {
        s.x[l] = s.y[l] = s.d[l] = 0;
        s.escaped[l] = 0;
        if (next < total) {
            s.pixel[l] = next++;
            s.x0[l] = work.column_x[next_column];
            s.y0[l] = work.row_y[next_row];
            if (++next_column == work.width) {
                next_column = 0;
                ++next_row;
            }
            s.budget[l] = limit - 1;
            ++live;
        } else {
            s.pixel[l] = kIdle;
            s.x0[l] = s.y0[l] = 0;
            s.budget[l] = kIdleBudget;
        }
    };
    for (int l = 0; l < kLanes; ++l) start_pixel(l);

    const __m256i minus_one = _mm256_set1_epi64x(-1);
    const __m256i below_four = _mm256_set1_epi64x(0x7FFFFFFF);  // x^2 + y^2 < 4.0 in raw units
    while (live > 0) {
        __m256i x[kGroups], y[kGroups], d[kGroups], x0[kGroups], y0[kGroups], budget[kGroups];
        __m256i escaped[kGroups];
        for (int g = 0; g < kGroups; ++g) {
            x[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.x + 4 * g));
            y[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.y + 4 * g));
            d[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.d + 4 * g));
            x0[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.x0 + 4 * g));
            y0[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.y0 + 4 * g));
            budget[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.budget + 4 * g));
        }
        // Step every lane until one of them escapes or reaches the limit.
        for (;;) {
            __m256i done = _mm256_setzero_si256();
            for (int g = 0; g < kGroups; ++g) {
                // 2xy: bits 28..59 of the product, whichever way its sign is shifted in.
                const __m256i t = _mm256_srli_epi64(_mm256_mul_epi32(x[g], y[g]), 28);
                y[g] = _mm256_add_epi64(t, y0[g]);
                x[g] = _mm256_add_epi64(d[g], x0[g]);
                // x^2 >= 2^60 gives x2 >= 2^31, so one test of the sum also covers
                // |x| >= 2 and |y| >= 2; the 64-bit lanes cannot overflow here.
                const __m256i x2 = _mm256_srli_epi64(_mm256_mul_epi32(x[g], x[g]), 29);
                const __m256i y2 = _mm256_srli_epi64(_mm256_mul_epi32(y[g], y[g]), 29);
                d[g] = _mm256_sub_epi64(x2, y2);
                escaped[g] = _mm256_cmpgt_epi64(_mm256_add_epi64(x2, y2), below_four);
                budget[g] = _mm256_add_epi64(budget[g], minus_one);
                done = _mm256_or_si256(done, _mm256_or_si256(escaped[g], budget[g]));
            }
            if (_mm256_movemask_pd(_mm256_castsi256_pd(done)) != 0) break;
        }
        for (int g = 0; g < kGroups; ++g) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(s.x + 4 * g), x[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(s.y + 4 * g), y[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(s.d + 4 * g), d[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(s.budget + 4 * g), budget[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(s.escaped + 4 * g), escaped[g]);
        }
        // Finish the lanes that stopped and give them the next pixels.
        for (int l = 0; l < kLanes; ++l) {
            if (s.pixel[l] == kIdle || (s.escaped[l] == 0 && s.budget[l] >= 0)) continue;
            // The escaping step was not counted: it had been taken off the budget already.
            const int64_t remaining = s.escaped[l] != 0 ? s.budget[l] + 2 : 0;
            work.counts[s.pixel[l]] = static_cast<uint16_t>(limit - remaining);
            --live;
            start_pixel(l);
        }
    }
}

}  // namespace kalderon
