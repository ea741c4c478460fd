// Iteration counts of whole rows, worked out ahead of the drawing pass.
#pragma once

#include <cstdint>

namespace kalderon {

// One stretch of work: rows first_row .. first_row + row_count - 1 of the picture, every
// column 0 .. width - 1, with the points column_x[column], row_y[row]. counts receives
// escape_count of each pixel at (row - first_row) * width + column. limit >= 2.
struct RowWork {
    const int32_t* column_x;
    const int32_t* row_y;
    uint16_t width;
    uint16_t first_row;
    uint16_t row_count;
    int16_t limit;
    uint16_t* counts;
};

using CountRows = void (*)(const RowWork& work);

// One pixel after the other.
void count_rows_plain(const RowWork& work);

#if defined(__x86_64__) || defined(__i386__)
#define KALDERON_HAVE_LANE_KERNELS 1
// Pixels in flight in SIMD lanes: one kernel written over the vector width
// (count_rows_lanes.h), compiled for each instruction set; each only for processors that
// have it.
void count_rows_avx2(const RowWork& work);           // AVX2: 12 lanes, three 256-bit vectors
void count_rows_avx512(const RowWork& work);         // AVX-512: 48 lanes, six 512-bit vectors
void count_rows_avx512_16(const RowWork& work);      // AVX-512: 16 lanes, two 512-bit vectors
void count_rows_avx512_32(const RowWork& work);      // AVX-512: 32 lanes, four 512-bit vectors
void count_rows_avx512_narrow(const RowWork& work);  // AVX-512: 20 lanes, five 256-bit vectors
// The lanes, vectors and batches of each AVX-512 kernel compiled for AVX2: slower than
// count_rows_avx2, there so that the wider kernels' logic is tested without AVX-512.
void count_rows_avx2_as_avx512(const RowWork& work);
void count_rows_avx2_as_avx512_16(const RowWork& work);
void count_rows_avx2_as_avx512_32(const RowWork& work);
void count_rows_avx2_as_avx512_narrow(const RowWork& work);
#endif

#ifdef KALDERON_HAVE_SIMD128_KERNELS
// Pixels in flight in WebAssembly's 128-bit vectors: four 32-bit lanes a vector, in two
// vectors or one; for comparison the general lane kernel with 8 lanes in four vectors of two
// 64-bit lanes.
void count_rows_simd128(const RowWork& work);
void count_rows_simd128_4(const RowWork& work);
void count_rows_simd128_lanes(const RowWork& work);
#endif

struct NamedKernel {
    const char* name;
    CountRows count_rows;
};

// Every kernel this processor runs, the plain loop first, with those that stand in for
// kernels of another instruction set.
const NamedKernel* kernels_here(int& count);

// The fastest of the above that this processor runs, and its name.
CountRows best_count_rows();
const char* kernel_name(CountRows count_rows);

}  // namespace kalderon
