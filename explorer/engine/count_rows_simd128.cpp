// The lane kernel compiled for WebAssembly's 128-bit SIMD: two 64-bit lanes a vector.
#include <wasm_simd128.h>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/count_rows_lanes.h"

namespace kalderon {

namespace {

struct Simd128 {
    typedef long long Vec __attribute__((vector_size(16)));
    using Escapes = Vec;
    static constexpr int kWidth = 2;
    // The signed products of the lanes' low 32-bit halves: those halves gathered into the low
    // two 32-bit lanes and multiplied out to 64 bits (i64x2.extmul_low_i32x4_s, one
    // instruction on processors that have a signed 32 x 32 -> 64 multiply); a 64-bit multiply
    // of sign-extended lanes costs several times more where the processor has none.
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) {
        const v128_t x = wasm_i32x4_shuffle(reinterpret_cast<v128_t>(a), reinterpret_cast<v128_t>(a), 0, 2, 0, 2);
        const v128_t y = wasm_i32x4_shuffle(reinterpret_cast<v128_t>(b), reinterpret_cast<v128_t>(b), 0, 2, 0, 2);
        return reinterpret_cast<Vec>(wasm_i64x2_extmul_low_i32x4(x, y));
    }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) { return sum > bound; }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return a | b; }
    [[gnu::always_inline]] static bool any(Escapes e) { return wasm_v128_any_true(reinterpret_cast<v128_t>(e)); }
    [[gnu::always_inline]] static unsigned bits(Escapes e) {
        return static_cast<unsigned>(wasm_i64x2_bitmask(reinterpret_cast<v128_t>(e)));
    }
    [[gnu::always_inline]] static Escapes from_bits(unsigned b) {
        return Vec{(b & 1) ? -1LL : 0LL, (b & 2) ? -1LL : 0LL};
    }
    [[gnu::always_inline]] static Vec clear(Vec v, Escapes e) { return v & ~e; }
};

// Four pixels a vector, every lane's state in local vectors (a WebAssembly engine keeps locals
// in registers; the general lane kernel keeps its state in its object in linear memory,
// loaded and stored at every step): the lanes' 32-bit values packed in an i32x4, which is how
// the iteration keeps them (sums and differences wrap as 32-bit arithmetic does); each product
// is taken as two i64x2 halves (extmul_low and extmul_high), shifted, and its low halves
// packed back with one shuffle. The escape test is made on the 64-bit squares, as in the
// lane kernel. `kVectors` vectors; a lane that escapes or reaches the limit gets its next
// pixel at once.
template <int kVectors>
void count_packed(const RowWork& work) {
    typedef int32_t V4 __attribute__((vector_size(16)));
    typedef unsigned long long U2 __attribute__((vector_size(16)));
    typedef long long I2 __attribute__((vector_size(16)));
    constexpr int kLanes = 4 * kVectors;
    constexpr uint32_t kIdle = 0xFFFFFFFFu;
    constexpr int32_t kIdleSteps = 1 << 30;
    const uint32_t total = static_cast<uint32_t>(work.width) * work.row_count;
    uint32_t next = 0, column = 0, row = work.first_row;
    int live = 0;
    uint32_t pixel[kLanes];
    int32_t steps[kLanes];
    alignas(16) int32_t px[kLanes], py[kLanes], pd[kLanes], cx[kLanes], cy[kLanes];

    auto take = [&](int l) {
        px[l] = py[l] = pd[l] = 0;
        if (next < total) {
            pixel[l] = next++;
            steps[l] = work.limit;
            cx[l] = work.column_x[column];
            cy[l] = work.row_y[row];
            if (++column == work.width) {
                column = 0;
                ++row;
            }
            ++live;
        } else {
            pixel[l] = kIdle;
            steps[l] = kIdleSteps;
            cx[l] = cy[l] = 0;
        }
    };
    for (int l = 0; l < kLanes; ++l) take(l);

    V4 x[kVectors], y[kVectors], d[kVectors], x0[kVectors], y0[kVectors];
    auto load = [&] {
        for (int v = 0; v < kVectors; ++v) {
            __builtin_memcpy(&x[v], px + 4 * v, sizeof(V4));
            __builtin_memcpy(&y[v], py + 4 * v, sizeof(V4));
            __builtin_memcpy(&d[v], pd + 4 * v, sizeof(V4));
            __builtin_memcpy(&x0[v], cx + 4 * v, sizeof(V4));
            __builtin_memcpy(&y0[v], cy + 4 * v, sizeof(V4));
        }
    };
    load();
    // The products of a and b, shifted right by `shift` as 64-bit values: the low halves (lanes
    // 0, 1) and the high (lanes 2, 3), and their low 32 bits packed back into one vector.
    auto product = [](V4 a, V4 b, int shift, I2* low, I2* high) {
        const v128_t va = reinterpret_cast<v128_t>(a), vb = reinterpret_cast<v128_t>(b);
        *low = reinterpret_cast<I2>(reinterpret_cast<U2>(wasm_i64x2_extmul_low_i32x4(va, vb)) >> shift);
        *high = reinterpret_cast<I2>(reinterpret_cast<U2>(wasm_i64x2_extmul_high_i32x4(va, vb)) >> shift);
        return reinterpret_cast<V4>(wasm_i32x4_shuffle(reinterpret_cast<v128_t>(*low), reinterpret_cast<v128_t>(*high), 0, 2, 4, 6));
    };
    const I2 below_four = I2{} + 0x7FFFFFFF;  // x^2 + y^2 < 4.0 in raw units

    while (live > 0) {
        int32_t run = kIdleSteps;
        for (int l = 0; l < kLanes; ++l) run = steps[l] < run ? steps[l] : run;
        int32_t done = 0;
        unsigned escaped = 0;
        while (done < run) {
            ++done;
            I2 out = I2{};
            I2 e_low[kVectors], e_high[kVectors];
            for (int v = 0; v < kVectors; ++v) {
                I2 lo, hi, xl, xh, yl, yh;
                y[v] = product(x[v], y[v], 28, &lo, &hi) + y0[v];  // 2xy: bits 28..59
                x[v] = d[v] + x0[v];
                const V4 x2 = product(x[v], x[v], 29, &xl, &xh);
                const V4 y2 = product(y[v], y[v], 29, &yl, &yh);
                d[v] = x2 - y2;
                e_low[v] = (xl + yl) > below_four;
                e_high[v] = (xh + yh) > below_four;
                out |= e_low[v] | e_high[v];
            }
            if (wasm_v128_any_true(reinterpret_cast<v128_t>(out))) {
                for (int v = 0; v < kVectors; ++v) {
                    escaped |= static_cast<unsigned>(wasm_i64x2_bitmask(reinterpret_cast<v128_t>(e_low[v]))) << (4 * v);
                    escaped |= static_cast<unsigned>(wasm_i64x2_bitmask(reinterpret_cast<v128_t>(e_high[v]))) << (4 * v + 2);
                }
                break;
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            __builtin_memcpy(px + 4 * v, &x[v], sizeof(V4));
            __builtin_memcpy(py + 4 * v, &y[v], sizeof(V4));
            __builtin_memcpy(pd + 4 * v, &d[v], sizeof(V4));
        }
        for (int l = 0; l < kLanes; ++l) {
            steps[l] -= done;
            const bool out = (escaped >> l) & 1;
            if (pixel[l] == kIdle || (!out && steps[l] > 0)) continue;
            // Escaped at this step: the steps before it; else the limit.
            work.counts[pixel[l]] = static_cast<uint16_t>(out ? work.limit - steps[l] - 1 : work.limit);
            --live;
            take(l);
        }
        load();
    }
}

}  // namespace

// Two vectors in flight hide the latency of one's products behind the other's (1.9 times the
// plain loop at the boundary against 1.7 for one vector, bench/README.md).
void count_rows_simd128(const RowWork& work) { count_packed<2>(work); }
void count_rows_simd128_4(const RowWork& work) { count_packed<1>(work); }
void count_rows_simd128_lanes(const RowWork& work) { LaneKernel<Simd128, 4, 8>::count(work); }

}  // namespace kalderon
