// The lane kernel compiled with AVX2 enabled; called only when the processor reports AVX2.
// Besides the engine's own kernel (four lanes a vector), the same code with eight lanes a
// vector, the layout of the AVX-512 kernel, so that its logic runs under test here too.
#include <immintrin.h>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/count_rows_lanes.h"

namespace kalderon {

namespace {

struct Avx2 {
    using Vec = __m256i;
    using Escapes = __m256i;
    static constexpr int kWidth = 4;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return _mm256_mul_epi32(a, b); }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) { return sum > bound; }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return a | b; }
    [[gnu::always_inline]] static bool any(Escapes e) { return bits(e) != 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) { return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(e))); }
};

// Eight lanes a vector in plain GCC vector code; the compiler splits each vector into two.
struct EightWide {
    typedef long long Vec __attribute__((vector_size(64)));
    using Escapes = Vec;
    static constexpr int kWidth = 8;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return ((a << 32) >> 32) * ((b << 32) >> 32); }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) { return sum > bound; }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return a | b; }
    [[gnu::always_inline]] static bool any(Escapes e) { return bits(e) != 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) {
        unsigned b = 0;
        for (int i = 0; i < kWidth; ++i) b |= (e[i] != 0 ? 1u : 0u) << i;
        return b;
    }
};

}  // namespace

void count_rows_avx2(const RowWork& work) { LaneKernel<Avx2, 3>::count(work); }

void count_rows_avx2_eight_wide(const RowWork& work) { LaneKernel<EightWide, 2>::count(work); }

}  // namespace kalderon
