#include "explorer/engine/engine_tuning.h"

#include <cstdlib>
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
#else
    unsigned threads = std::thread::hardware_concurrency();
#ifdef __EMSCRIPTEN_PTHREADS__
    // A page with threads: the page passes the threads asked for (its ?threads=) in
    // PC_THREADS. The first pass draws alone, so that the first picture comes as quickly as
    // in the page without threads; the helpers' workers start with the next.
    static bool first_pass = true;
    if (first_pass) {
        first_pass = false;
        return 0;
    }
    if (const char* asked = std::getenv("PC_THREADS")) {
        const long n = std::strtol(asked, nullptr, 10);
        if (n >= 1 && n <= 64) threads = static_cast<unsigned>(n);
    }
#endif
    return threads > 1 ? static_cast<int>(threads - 1) : 0;
#endif
}

}  // namespace kalderon
