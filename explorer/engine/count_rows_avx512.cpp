// The lane kernel compiled with AVX-512 enabled; called only when the processor reports
// AVX-512 F, DQ, BW and VL. The sets of lanes are mask registers.
#include <immintrin.h>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/count_rows_lanes.h"

namespace kalderon {

namespace {

// Eight lanes in a 512-bit vector. The product is the zero-masked form with every lane
// chosen, the same instruction: the plain form's header leaves a register undefined on
// purpose, which the compiler reports as uninitialised in some builds.
struct Avx512 {
    using Vec = __m512i;
    using Escapes = __mmask8;
    static constexpr int kWidth = 8;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return _mm512_maskz_mul_epi32(0xFF, a, b); }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) {
        return _mm512_cmpgt_epi64_mask(sum, bound);
    }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return _kor_mask8(a, b); }
    [[gnu::always_inline]] static bool any(Escapes e) { return _kortestz_mask8_u8(e, e) == 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) { return e; }
    [[gnu::always_inline]] static Escapes from_bits(unsigned b) { return static_cast<Escapes>(b); }
    [[gnu::always_inline]] static Vec clear(Vec v, Escapes e) {
        return _mm512_maskz_mov_epi64(static_cast<Escapes>(~e), v);
    }
};

// Four lanes in a 256-bit vector with the mask registers and the 32 vector registers of
// AVX-512: more vectors in flight than AVX2 has room for, on the narrower units.
struct Avx512Narrow {
    using Vec = __m256i;
    using Escapes = __mmask8;
    static constexpr int kWidth = 4;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return _mm256_mul_epi32(a, b); }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) {
        return _mm256_cmpgt_epi64_mask(sum, bound);
    }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return _kor_mask8(a, b); }
    [[gnu::always_inline]] static bool any(Escapes e) { return _kortestz_mask8_u8(e, e) == 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) { return e; }
    [[gnu::always_inline]] static Escapes from_bits(unsigned b) { return static_cast<Escapes>(b); }
    [[gnu::always_inline]] static Vec clear(Vec v, Escapes e) {
        return _mm256_maskz_mov_epi64(static_cast<Escapes>(~e), v);
    }
};

}  // namespace

// Forty-eight lanes in six vectors, refilled when all have finished: the fastest layout at
// the boundary and as fast as any on the full set (bench/README.md).
void count_rows_avx512(const RowWork& work) { LaneKernel<Avx512, 6, 48>::count(work); }

// Alternatives for measuring: 16 and 32 lanes in two and four 512-bit vectors; 20 lanes in
// five 256-bit ones.
void count_rows_avx512_16(const RowWork& work) { LaneKernel<Avx512, 2, 16>::count(work); }
void count_rows_avx512_32(const RowWork& work) { LaneKernel<Avx512, 4, 32>::count(work); }
void count_rows_avx512_narrow(const RowWork& work) { LaneKernel<Avx512Narrow, 5, 20>::count(work); }

}  // namespace kalderon
