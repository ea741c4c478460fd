#include "explorer/engine/engine_tuning.h"

#include <thread>

#include "explorer/engine/count_rows.h"

namespace kalderon {

namespace {

Kernel chosen_kernel = Kernel::lanes;
CountRows chosen_lane_kernel = nullptr;
int chosen_helpers = -1;
PixelPath chosen_pixel_path = PixelPath::stretches;

}  // namespace

void set_kernel(Kernel kernel) { chosen_kernel = kernel; }
Kernel kernel() { return chosen_kernel; }

void set_lane_kernel(CountRows count_rows) { chosen_lane_kernel = count_rows; }
CountRows lane_kernel() { return chosen_lane_kernel != nullptr ? chosen_lane_kernel : best_count_rows(); }

void set_pixel_path(PixelPath path) { chosen_pixel_path = path; }
PixelPath pixel_path() { return chosen_pixel_path; }

void set_helper_threads(int count) { chosen_helpers = count; }

int helper_threads() {
    if (chosen_helpers >= 0) return chosen_helpers;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;  // a page without threads: the drawing pass works out every row itself
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? static_cast<int>(cores - 1) : 0;
}

}  // namespace kalderon
