// kalderon's engine in the page: the kernels' counts of a picture and a whole drawing pass,
// timed in the browser (page_bench.py drives it in headless Chromium).
#include <emscripten.h>

#include <cstdint>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

namespace {

struct View {
    double xmin, xmax, ymin, ymax;
};
constexpr View kViews[] = {{-2.0, 1.0, -1.5, 1.5}, {-0.7487, -0.7467, 0.0997, 0.1012}};  // full set, boundary
constexpr int kLimit = 150;

int32_t fixed(double v) { return static_cast<int32_t>(v * 536870912.0); }

// Mode 12h (640 x 480 x 16, planar) and the view, as the explorer sets them up.
void prepare(int view) {
    static pc::Machine* m = [] {
        pc::Machine* made = pc::create_private_machine();
        pc::attach_machine(made);
        return made;
    }();
    (void)m;
    const View& v = kViews[view];
    pc::Registers r;
    r.ax = 0x0012;
    pc::int10(r);
    kalderon::screen_width = 640;
    kalderon::screen_height = 480;
    kalderon::access_method = 2;
    kalderon::color_count = 16;
    kalderon::iteration_limit = kLimit;
    const int32_t x_step = (fixed(v.xmax) - fixed(v.xmin)) / 639;
    const int32_t y_step = (fixed(v.ymax) - fixed(v.ymin)) / 479;
    for (int i = 0; i < 640; ++i) kalderon::column_x[i] = fixed(v.xmin) + i * (x_step < 1 ? 1 : x_step);
    for (int j = 0; j < 480; ++j) kalderon::row_y[j] = fixed(v.ymax) - j * (y_step < 1 ? 1 : y_step);
}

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

// Milliseconds for a whole drawing pass of `view` on mode 12h, with the best kernel, the
// pixels written through the platform and the page given its turns as in the program.
double bench_draw(int view) {
    prepare(view);
    kalderon::set_kernel(kalderon::Kernel::lanes);
    const double start = emscripten_get_now();
    kalderon::draw_mandelbrot();
    return emscripten_get_now() - start;
}

}  // extern "C"

int main() { return 0; }
