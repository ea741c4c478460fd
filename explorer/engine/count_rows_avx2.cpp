// The lane kernel compiled with AVX2 enabled; called only when the processor reports AVX2.
// Besides the engine's own kernel, the same code in the lanes, vectors and batches of each
// AVX-512 kernel, so that their logic runs under test here too.
#include <immintrin.h>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/count_rows_lanes.h"

namespace kalderon {

namespace {

// Inlined always: a call that passes vectors wider than the registers would go through memory.
struct Avx2 {
    using Vec = __m256i;
    using Escapes = __m256i;
    static constexpr int kWidth = 4;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) { return _mm256_mul_epi32(a, b); }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) { return sum > bound; }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return a | b; }
    [[gnu::always_inline]] static bool any(Escapes e) { return bits(e) != 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(e)));
    }
    [[gnu::always_inline]] static Escapes from_bits(unsigned b) {
        return (_mm256_set1_epi64x(b) & _mm256_set_epi64x(8, 4, 2, 1)) != 0;
    }
    [[gnu::always_inline]] static Vec clear(Vec v, Escapes e) { return v & ~e; }
};

// Eight lanes a vector; the compiler splits each vector into two.
struct EightWide {
    typedef long long Vec __attribute__((vector_size(64)));
    using Escapes = Vec;
    static constexpr int kWidth = 8;
    [[gnu::always_inline]] static Vec mul32(Vec a, Vec b) {
        const __m256i low = _mm256_mul_epi32(__builtin_shufflevector(a, a, 0, 1, 2, 3),
                                             __builtin_shufflevector(b, b, 0, 1, 2, 3));
        const __m256i high = _mm256_mul_epi32(__builtin_shufflevector(a, a, 4, 5, 6, 7),
                                              __builtin_shufflevector(b, b, 4, 5, 6, 7));
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    [[gnu::always_inline]] static Escapes escaping(Vec sum, Vec bound) { return sum > bound; }
    [[gnu::always_inline]] static Escapes either(Escapes a, Escapes b) { return a | b; }
    [[gnu::always_inline]] static bool any(Escapes e) { return bits(e) != 0; }
    [[gnu::always_inline]] static unsigned bits(Escapes e) {
        unsigned b = 0;
        for (int i = 0; i < kWidth; ++i) b |= (e[i] != 0 ? 1u : 0u) << i;
        return b;
    }
    [[gnu::always_inline]] static Escapes from_bits(unsigned b) {
        Vec e{};
        for (int i = 0; i < kWidth; ++i) e[i] = (b >> i) & 1 ? -1 : 0;
        return e;
    }
    [[gnu::always_inline]] static Vec clear(Vec v, Escapes e) { return v & ~e; }
};

}  // namespace

// Three vectors, the most whose state fits the sixteen registers; refilled when all twelve
// lanes have finished (the fastest on both views of the benchmark).
void count_rows_avx2(const RowWork& work) { LaneKernel<Avx2, 3, 12>::count(work); }

void count_rows_avx2_as_avx512(const RowWork& work) { LaneKernel<EightWide, 6, 48>::count(work); }
void count_rows_avx2_as_avx512_16(const RowWork& work) { LaneKernel<EightWide, 2, 16>::count(work); }
void count_rows_avx2_as_avx512_32(const RowWork& work) { LaneKernel<EightWide, 4, 32>::count(work); }
void count_rows_avx2_as_avx512_narrow(const RowWork& work) { LaneKernel<Avx2, 5, 20>::count(work); }

}  // namespace kalderon
