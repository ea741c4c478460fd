// How the drawing pass gets its iteration counts. The picture, pixel_index and the keyboard
// polls are the same with every choice; only the speed differs. Tests and benchmarks use this
// to compare the ways against each other.
#pragma once

#include "explorer/engine/count_rows.h"

namespace kalderon {

enum class Kernel : unsigned char {
    plain,  // each pixel iterated by the drawing thread when its turn comes
    rows,   // rows worked out ahead, one pixel after the other
    lanes,  // rows worked out ahead in SIMD lanes (AVX-512 or AVX2); as `rows` where the processor
            // has neither
};

void set_kernel(Kernel kernel);
Kernel kernel();
// The kernel that `lanes` uses: nullptr, the default, for the fastest this processor runs
// (best_count_rows); otherwise one of kernels_here().
void set_lane_kernel(CountRows count_rows);
CountRows lane_kernel();

// Threads that work out rows ahead beside the drawing thread (which also works out rows while
// it waits). -1, the default: one per further core. 0: the drawing thread alone. They are
// started at the first pass that needs them and kept.
void set_helper_threads(int count);
int helper_threads();

// How the drawing pass hands its pixels to the platform. Both give the same screens at every
// keyboard test and the same pictures; `per_pixel` is the reference the tests compare with.
enum class PixelPath : unsigned char {
    stretches,  // the colours up to the next keyboard test or the row's end in one call
    per_pixel,  // one call a pixel
};

void set_pixel_path(PixelPath path);
PixelPath pixel_path();

}  // namespace kalderon
