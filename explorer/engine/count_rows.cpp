/*
 * Counts rows one pixel at a time and keeps the table of kernels that the running processor can
 * execute. The table is built once, on first use, and stays unchanged afterwards, so the pointers
 * handed out remain valid. The plain loop is the best kernel until a supported instruction set
 * replaces it.
 */
#include "explorer/engine/count_rows.h"

#include "explorer/engine/escape_count.h"

namespace kalderon {

void count_rows_plain(const RowWork& work) {
    uint16_t* out = work.counts;
    for (uint32_t r = 0; r < work.row_count; ++r) {
        const int32_t y0 = work.row_y[work.first_row + r];
        for (uint32_t c = 0; c < work.width; ++c) *out++ = escape_count(work.column_x[c], y0, work.limit);
    }
}

namespace {

struct KernelList {
    NamedKernel kernels[16];
    int count = 0;
    CountRows best = count_rows_plain;

    // Relies on the constructor to stay within the 16 slots: on x86 it adds at most 1 + 5 + 4 =
    // 10.
    void add(const char* name, CountRows k) { kernels[count++] = NamedKernel{name, k}; }

    KernelList() {
        add("plain", count_rows_plain);
#ifdef KALDERON_HAVE_LANE_KERNELS
        // Fills in the processor data that __builtin_cpu_supports reads, in case the list is built
        // before the runtime's own constructors have run.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            add("avx2", count_rows_avx2);
            add("avx2 as avx512", count_rows_avx2_as_avx512);
            add("avx2 as avx512 16 lanes", count_rows_avx2_as_avx512_16);
            add("avx2 as avx512 32 lanes", count_rows_avx2_as_avx512_32);
            add("avx2 as avx512 narrow", count_rows_avx2_as_avx512_narrow);
            best = count_rows_avx2;
        }
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
            add("avx512", count_rows_avx512);
            add("avx512 16 lanes", count_rows_avx512_16);
            add("avx512 32 lanes", count_rows_avx512_32);
            add("avx512 narrow", count_rows_avx512_narrow);
            // Overwrites the AVX2 choice, so the order of these tests is the ranking.
            best = count_rows_avx512;
        }
#endif
#ifdef KALDERON_HAVE_SIMD128_KERNELS
        // A module with SIMD instructions only loads where the engine has them.
        add("simd128", count_rows_simd128);
        add("simd128 4 lanes", count_rows_simd128_4);
        add("simd128 lane kernel", count_rows_simd128_lanes);
        best = count_rows_simd128;
#endif
    }
};

const KernelList& kernel_list() {
    static const KernelList list;
    return list;
}

}  // namespace

const NamedKernel* kernels_here(int& count) {
    count = kernel_list().count;
    return kernel_list().kernels;
}

CountRows best_count_rows() { return kernel_list().best; }

const char* kernel_name(CountRows count_rows) {
    const KernelList& list = kernel_list();
    for (int i = 0; i < list.count; ++i) {
        if (list.kernels[i].count_rows == count_rows) return list.kernels[i].name;
    }
    return "unknown";
}

}  // namespace kalderon
