// The lane kernel compiled with AVX-512 enabled; called only when the processor reports
// AVX-512 F, DQ, BW and VL. Eight lanes a vector; the lanes that escaped at a step are a
// mask register.
#include <immintrin.h>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/count_rows_lanes.h"

namespace kalderon {

namespace {

struct Avx512 {
    using Vec = __m512i;
    using Escapes = __mmask8;
    static constexpr int kWidth = 8;
    static Vec mul32(Vec a, Vec b) { return _mm512_mul_epi32(a, b); }
    static Escapes escaping(Vec sum, Vec bound) { return _mm512_cmpgt_epi64_mask(sum, bound); }
    static Escapes either(Escapes a, Escapes b) { return static_cast<Escapes>(a | b); }
    static bool any(Escapes e) { return e != 0; }
    static unsigned bits(Escapes e) { return e; }
};

}  // namespace

void count_rows_avx512(const RowWork& work) { LaneKernel<Avx512, 2>::count(work); }

}  // namespace kalderon
