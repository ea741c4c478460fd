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
    // The low 32-bit halves, sign-extended, multiplied as 64-bit lanes (i64x2.mul).
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return ((a << 32) >> 32) * ((b << 32) >> 32); }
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

}  // namespace

void count_rows_simd128(const RowWork& work) { LaneKernel<Simd128, 4, 8>::count(work); }
void count_rows_simd128_6(const RowWork& work) { LaneKernel<Simd128, 6, 12>::count(work); }
void count_rows_simd128_2(const RowWork& work) { LaneKernel<Simd128, 2, 4>::count(work); }

}  // namespace kalderon
