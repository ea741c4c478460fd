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

// The lane kernel's step in WebAssembly's terms, with every lane's state in local vectors:
// a WebAssembly engine keeps locals in registers, but the state of the general lane kernel
// lives in its object in linear memory, loaded and stored at every step. `kVectors` vectors
// of two lanes; a lane that escapes, or that reaches the limit, gets its next pixel at once.
template <int kVectors>
void count_local(const RowWork& work) {
    using Vec = Simd128::Vec;
    constexpr int kLanes = 2 * kVectors;
    constexpr uint32_t kIdle = 0xFFFFFFFFu;
    constexpr int32_t kIdleSteps = 1 << 30;
    const uint32_t total = static_cast<uint32_t>(work.width) * work.row_count;
    uint32_t next = 0, column = 0, row = work.first_row;
    int live = 0;
    uint32_t pixel[kLanes];
    int32_t steps[kLanes];
    alignas(16) int64_t px[kLanes], py[kLanes], pd[kLanes], cx[kLanes], cy[kLanes];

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

    Vec x[kVectors], y[kVectors], d[kVectors], x0[kVectors], y0[kVectors];
    auto load = [&] {
        for (int v = 0; v < kVectors; ++v) {
            __builtin_memcpy(&x[v], px + 2 * v, sizeof(Vec));
            __builtin_memcpy(&y[v], py + 2 * v, sizeof(Vec));
            __builtin_memcpy(&d[v], pd + 2 * v, sizeof(Vec));
            __builtin_memcpy(&x0[v], cx + 2 * v, sizeof(Vec));
            __builtin_memcpy(&y0[v], cy + 2 * v, sizeof(Vec));
        }
    };
    load();
    typedef unsigned long long UVec __attribute__((vector_size(16)));
    const Vec below_four = Vec{} + 0x7FFFFFFF;  // x^2 + y^2 < 4.0 in raw units

    while (live > 0) {
        int32_t run = kIdleSteps;
        for (int l = 0; l < kLanes; ++l) run = steps[l] < run ? steps[l] : run;
        int32_t done = 0;
        unsigned escaped = 0;
        while (done < run) {
            ++done;
            Vec out = Vec{};
            Vec e[kVectors];
            for (int v = 0; v < kVectors; ++v) {
                const Vec t = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Simd128::mul32(x[v], y[v])) >> 28);
                y[v] = t + y0[v];
                x[v] = d[v] + x0[v];
                const Vec x2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Simd128::mul32(x[v], x[v])) >> 29);
                const Vec y2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Simd128::mul32(y[v], y[v])) >> 29);
                d[v] = x2 - y2;
                e[v] = (x2 + y2) > below_four;
                out |= e[v];
            }
            if (Simd128::any(out)) {
                for (int v = 0; v < kVectors; ++v) escaped |= Simd128::bits(e[v]) << (2 * v);
                break;
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            __builtin_memcpy(px + 2 * v, &x[v], sizeof(Vec));
            __builtin_memcpy(py + 2 * v, &y[v], sizeof(Vec));
            __builtin_memcpy(pd + 2 * v, &d[v], sizeof(Vec));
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

void count_rows_simd128(const RowWork& work) { count_local<2>(work); }
void count_rows_simd128_6(const RowWork& work) { count_local<3>(work); }
void count_rows_simd128_2(const RowWork& work) { LaneKernel<Simd128, 4, 8>::count(work); }

}  // namespace kalderon
