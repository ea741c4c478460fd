// kalderon's engine in the page: the kernels' counts of a picture and a whole drawing pass,
// timed in the browser (page_bench.py drives it in headless Chromium).
#include <emscripten.h>

#include <cstdint>

#include "bench/kalderon_view.h"
#include "explorer/engine/count_rows.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/view_state.h"

namespace {

using benchview::Screen;
using benchview::View;

constexpr View kViews[] = {{-2.0, 1.0, -1.5, 1.5}, {-0.7487, -0.7467, 0.0997, 0.1012}};  // full set, boundary
constexpr int kLimit = 150;

constexpr Screen kScreens[] = {{0x0012, 640, 480, 2, 16}, {0x0037, 1024, 768, 1, 16}};  // planar, BIOS

// The screen (mode 12h unless asked) and the view, as the explorer sets them up.
void prepare(int view, int screen = 0) { benchview::prepare(kScreens[screen], kViews[view], kLimit); }

uint16_t counts[640 * 480];
uint16_t plain_counts[640 * 480];

}  // namespace

extern "C" {

int bench_kernel_count() {
    int count = 0;
    kalderon::kernels_here(count);
    return count;
}

const char* bench_kernel_name(int kernel) {
    int count = 0;
    return kalderon::kernels_here(count)[kernel].name;
}

// Milliseconds for the counts of the 640 x 480 picture of `view` by kernel number `kernel`;
// the iterations they sum to in `*iterations` (millions).
double bench_kernel(int kernel, int view, double* iterations) {
    prepare(view);
    int count = 0;
    const kalderon::NamedKernel& k = kalderon::kernels_here(count)[kernel];
    const double start = emscripten_get_now();
    k.count_rows(kalderon::RowWork{kalderon::column_x, kalderon::row_y, 640, 0, 480, kLimit, counts});
    const double ms = emscripten_get_now() - start;
    double sum = 0;
    for (uint16_t c : counts) sum += c;
    *iterations = sum / 1e6;
    return ms;
}

// The pixels of the 640 x 480 picture of `view` whose count by kernel `kernel` differs from
// the plain loop's (the page's tests ask this of every kernel).
int bench_check(int kernel, int view) {
    prepare(view);
    int count = 0;
    const kalderon::NamedKernel* k = kalderon::kernels_here(count);
    const kalderon::RowWork plain{kalderon::column_x, kalderon::row_y, 640, 0, 480, kLimit, plain_counts};
    kalderon::count_rows_plain(plain);
    kalderon::RowWork work = plain;
    work.counts = counts;
    k[kernel].count_rows(work);
    int differ = 0;
    for (int i = 0; i < 640 * 480; ++i) differ += counts[i] != plain_counts[i];
    return differ;
}

// Milliseconds for a whole drawing pass of `view` on screen `screen` (0: 640 x 480 x 16
// planar, 1: 1024 x 768 x 16 through the BIOS), with the best kernel and `threads` threads in
// all (1 in the module without threads), the pixels written through the platform.
double bench_draw(int view, int screen, int threads) {
    prepare(view, screen);
    kalderon::set_kernel(kalderon::Kernel::lanes);
#ifdef __EMSCRIPTEN_PTHREADS__
    kalderon::set_helper_threads(threads > 1 ? threads - 1 : 0);
#else
    (void)threads;
    kalderon::set_helper_threads(0);
#endif
    const double start = emscripten_get_now();
    kalderon::draw_mandelbrot();
    return emscripten_get_now() - start;
}

}  // extern "C"

int main() { return 0; }
