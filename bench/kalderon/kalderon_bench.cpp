// kalderon's drawing pass: the engine (one core and all cores, passes one after the other and
// a pass after a pause, when the helper threads have gone to sleep) against a plain reference
// loop, and the pixel path alone, on the full set and on a view at the set's boundary.
//
// Every case reports pixels/s and iterations/s (the iterations a pass counts, summed over its
// pixels); the cases on all cores also iterations/s per core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "explorer/engine/count_rows.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

namespace {

// access_method picks the pixel functions: 3 is linear, 2 planar, other values the BIOS ones.
// colors is the divisor that turns a count into a colour. mode_ax goes whole into AX for interrupt
// 10h, so a high byte of 0 selects the set mode function and the low byte is the mode.
struct Screen {
    uint16_t mode_ax, width, height, access_method, colors;
};
constexpr Screen kLinear{0x0013, 320, 200, 3, 256};
constexpr Screen kPlanar{0x0012, 640, 480, 2, 16};
constexpr Screen kBios{0x0037, 1024, 768, 1, 16};

// Edges in the complex plane. fixed() holds values from -4 to just below 4 and prepare() subtracts
// converted edges, so the edges and the spans between them have to stay in that range; the full
// set spans 3.0.
struct View {
    double xmin, xmax, ymin, ymax;
};
constexpr View kFullSet{-2.0, 1.0, -1.5, 1.5};
// At 1024x768 this view has a step of 1049 fixed point units on both axes, well above the smallest
// step of 1 that prepare() allows.
constexpr View kBoundary{-0.7487, -0.7467, 0.0997, 0.1012};

// The static initializer runs once, so later cases share the machine and only set its mode anew.
void attach() {
    static pc::Machine* m = [] {
        pc::Machine* made = pc::create_private_machine();
        pc::attach_machine(made);
        return made;
    }();
    (void)m;
}

// Fixed point with 29 fraction bits: 1.0 becomes 2^29 and -0.5 becomes -268435456. The cast drops
// what is left toward zero.
int32_t fixed(double v) { return static_cast<int32_t>(v * 536870912.0); }

// The mode, the shared view state and the coordinates, as the explorer sets them up.
void prepare(const Screen& s, const View& v) {
    attach();
    pc::Registers r;
    r.ax = s.mode_ax;
    pc::int10(r);
    kalderon::screen_width = s.width;
    kalderon::screen_height = s.height;
    kalderon::access_method = s.access_method;
    kalderon::color_count = s.colors;
    kalderon::iteration_limit = 150;
    // Dividing by width - 1 puts the first and last columns on the view's edges, less the
    // rounding: the full set at 320 columns has the step 1610612736 / 319 = 5048942, and the last
    // column ends 238 units short of xmax.
    const int32_t x_step = (fixed(v.xmax) - fixed(v.xmin)) / (s.width - 1);
    const int32_t y_step = (fixed(v.ymax) - fixed(v.ymin)) / (s.height - 1);
    // A step of at least 1 keeps neighbouring columns distinct when a view is too narrow for the
    // fixed point.
    for (int i = 0; i < s.width; ++i) kalderon::column_x[i] = fixed(v.xmin) + i * (x_step < 1 ? 1 : x_step);
    // Rows count down from ymax, so row 0 is the top of the picture.
    for (int j = 0; j < s.height; ++j) kalderon::row_y[j] = fixed(v.ymax) - j * (y_step < 1 ? 1 : y_step);
}

// The iteration written the straightforward way, one pixel at a time.
int plain_count(int32_t x0, int32_t y0, int limit) {
    // d carries x² - y² over from the round before. With all three at zero the first round yields
    // x = x0 and y = y0.
    int32_t x = 0, y = 0, d = 0;
    int k = limit;
    while (true) {
        // The product has 58 fraction bits; shifting by 28 instead of 29 gives 2xy at once. It
        // needs the old x, so y is renewed before x.
        const int32_t t = static_cast<int32_t>((static_cast<int64_t>(x) * y) >> 28);
        // The sum may leave the int32 range; unsigned arithmetic wraps there, where signed
        // overflow would be undefined.
        y = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(y0));
        x = static_cast<int32_t>(static_cast<uint32_t>(d) + static_cast<uint32_t>(x0));
        const int64_t xx = static_cast<int64_t>(x) * x;
        // With 58 fraction bits 2^60 is 4.0, so this stops at |x| >= 2. It also keeps x2 below
        // 2^31; with the same test on yy, x2 + y2 fits in 32 bits and x2 - y2 in an int32.
        if (xx >= (int64_t{1} << 60)) break;
        const int64_t yy = static_cast<int64_t>(y) * y;
        if (yy >= (int64_t{1} << 60)) break;
        const uint32_t x2 = static_cast<uint32_t>(xx >> 29), y2 = static_cast<uint32_t>(yy >> 29);
        d = static_cast<int32_t>(x2 - y2);
        if (x2 + y2 >= 0x80000000u) break;
        if (--k == 0) break;
    }
    // Only rounds that pass all the tests count. With y0 = 0, x0 = -2.0 fails the first test and
    // gives 0, x0 = 1.0 passes once, then reaches x = 2 and gives 1. A point that stays bounded
    // gives limit.
    return limit - k;
}

// Function 01h of interrupt 16h looks for a key without taking it from the buffer, and sets the
// zero flag when there is none.
bool key_waiting() {
    pc::Registers r;
    r.ax = 0x0100;
    pc::int16(r);
    return !r.zero_flag();
}

// The reference pass: the same drawing, polls and pixel path as the engine's, with the plain
// iteration inline.
int16_t reference_pass() {
    using namespace kalderon;
    write_pixel = access_method == 3 ? linear_write_pixel : access_method == 2 ? planar_write_pixel : bios_write_pixel;
    // The increment before the first pixel wraps this to 0. The index has to be kept up because
    // write_pixel is given only the colour.
    pixel_index = 0xFFFFFFFFu;
    // Starting below zero makes the first pixel poll the keyboard.
    int countdown = -1;
    for (uint32_t row = 0; row < screen_height; ++row) {
        for (uint32_t column = 0; column < screen_width; ++column) {
            ++pixel_index;
            if (--countdown < 0) {
                countdown = 5000;
                if (key_waiting()) return 1;
            }
            const int n = plain_count(column_x[column], row_y[row], iteration_limit);
            // Each pixel costs its count plus one, so polls follow the work done: where all pixels
            // reach the limit of 150, the next poll comes 34 pixels later.
            countdown -= n;
            // Counts of 0 and of the limit both become 1 before the division. With 16 colours a
            // count of 35 gives colour 3 and a count of 32 gives colour 0.
            int m = n == 0 ? 1 : n;
            if (m == iteration_limit) m = 1;
            write_pixel(static_cast<uint8_t>(m % color_count));
        }
    }
    if (write_pixel == planar_write_pixel) planar_reset();
    return 0;
}

// Recounts the whole view with the plain loop, so prepare() must have set the coordinates and the
// limit. Its callers run it outside the timed loop.
uint64_t iterations_of_view() {
    uint64_t total = 0;
    for (uint32_t row = 0; row < kalderon::screen_height; ++row) {
        for (uint32_t column = 0; column < kalderon::screen_width; ++column) {
            total += static_cast<uint64_t>(plain_count(kalderon::column_x[column], kalderon::row_y[row], kalderon::iteration_limit));
        }
    }
    return total;
}

// The values are for one pass; the library multiplies them by the passes run and divides by the
// time measured. With one thread the per core rate equals iter/s.
void report(benchmark::State& state, const Screen& s, uint64_t iterations, int threads) {
    const double pixels = static_cast<double>(s.width) * s.height;
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["iter/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["iter/s/core"] = benchmark::Counter(static_cast<double>(iterations) / threads,
                                                       benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = threads;
}

// One case of the drawing pass: what is timed, and how.
struct Way {
    enum Kind { reference, engine, pixel_path };
    const char* name;
    Kind kind;
    // A pixel_path way must leave after_idle false: run_case tests after_idle first and would time
    // a whole drawing pass instead.
    bool all_cores, per_pixel, after_idle;
};

// The library may call this several times for one case while it looks for a suitable number of
// passes, so all setup stays before the timed loop and each call starts from prepare().
void run_case(benchmark::State& state, Screen s, View v, Way way) {
    prepare(s, v);
    const uint64_t iterations = iterations_of_view();
    int threads = 1;
    kalderon::set_kernel(kalderon::Kernel::lanes);
    kalderon::set_helper_threads(0);
    if (way.all_cores) {
        kalderon::set_helper_threads(-1);
        // The calling thread works too, hence the one added to the helpers.
        threads = kalderon::helper_threads() + 1;
    }
    kalderon::set_pixel_path(way.per_pixel ? kalderon::PixelPath::per_pixel : kalderon::PixelPath::stretches);
    // The pixel path alone: every pixel of the finished picture written again, a row a call
    // or one call a pixel.
    kalderon::WritePixels write_row = s.access_method == 3   ? kalderon::linear_write_pixels
                            : s.access_method == 2 ? kalderon::planar_write_pixels
                                                   : kalderon::bios_write_pixels;
    std::vector<uint8_t> colors;
    if (way.kind == Way::pixel_path) {
        // One untimed pass puts the picture on the screen to be read back. It also has to precede
        // the uses of read_pixel and write_pixel, which this function does not set.
        kalderon::draw_mandelbrot();
        colors.resize(static_cast<size_t>(s.width) * s.height);
        for (uint32_t i = 0; i < colors.size(); ++i) {
            kalderon::pixel_index = i;
            colors[i] = kalderon::read_pixel();
        }
    }
    for (auto _ : state) {
        if (way.kind == Way::reference) {
            benchmark::DoNotOptimize(reference_pass());
        } else if (way.after_idle) {
            // The helpers have gone to sleep, as they have when a pass follows a pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The clock starts after the sleep, so the pause stays out of the reported time; this
            // relies on UseManualTime at registration.
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(kalderon::draw_mandelbrot());
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } else if (way.kind == Way::pixel_path && way.per_pixel) {
            for (uint32_t i = 0; i < colors.size(); ++i) {
                kalderon::pixel_index = i;
                kalderon::write_pixel(colors[i]);
            }
            if (kalderon::write_pixel == kalderon::planar_write_pixel) kalderon::planar_reset();
        } else if (way.kind == Way::pixel_path) {
            for (uint32_t row = 0; row < s.height; ++row) {
                write_row(row * s.width, colors.data() + row * s.width, s.width);
            }
            if (kalderon::write_pixel == kalderon::planar_write_pixel) kalderon::planar_reset();
        } else {
            benchmark::DoNotOptimize(kalderon::draw_mandelbrot());
        }
    }
    // The pixel path counts no iterations: it only writes the picture again.
    report(state, s, way.kind == Way::pixel_path ? 0 : iterations, threads);
    if (way.kind == Way::engine) {
        state.SetLabel(std::string("kernel ") + kalderon::kernel_name(kalderon::best_count_rows()));
    }
    // These settings outlast the case, so they are put back for whatever runs next.
    kalderon::set_helper_threads(-1);
    kalderon::set_pixel_path(kalderon::PixelPath::stretches);
}

// The counts alone, without drawing: the kernels' own speed on one core.
void run_kernel(benchmark::State& state, View v, kalderon::CountRows count_rows, bool by_rows) {
    prepare(kBios, v);
    // One count for each pixel of kBios, 1.5 MiB in all, too much to put on the stack.
    static uint16_t counts[1024 * 768];
    // Either 768 calls of one row or a single call for all rows; the difference shows the cost of
    // starting a call.
    const uint16_t rows_a_work = by_rows ? 1 : kBios.height;
    for (auto _ : state) {
        for (uint16_t row = 0; row < kBios.height; row += rows_a_work) {
            // The limit of 150 has to match the one prepare() sets, since report() gets its
            // iterations from that.
            count_rows(kalderon::RowWork{kalderon::column_x, kalderon::row_y, kBios.width, row, rows_a_work, 150,
                                         counts + row * kBios.width});
        }
        benchmark::DoNotOptimize(counts[0]);
    }
    report(state, kBios, iterations_of_view(), 1);
    state.SetLabel(kalderon::kernel_name(count_rows));
}

void register_cases() {
    int kernel_count = 0;
    const kalderon::NamedKernel* kernels = kalderon::kernels_here(kernel_count);
    for (const char* view : {"full_set", "boundary"}) {
        for (int i = 0; i < kernel_count; ++i) {
            for (bool by_rows : {false, true}) {
                const std::string name = std::string(by_rows ? "kernel_by_rows/" : "kernel/") + view + "/" + kernels[i].name;
                // The view is chosen by the first letter of its name, so a further name needs more
                // than an entry in the list.
                benchmark::RegisterBenchmark(name.c_str(), run_kernel, view[0] == 'f' ? kFullSet : kBoundary,
                                             kernels[i].count_rows, by_rows)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    struct Case {
        const char* name;
        Screen screen;
        View view;
    };
    const Case cases[] = {
        {"full_set/320x200x256_linear", kLinear, kFullSet},
        {"full_set/640x480x16_planar", kPlanar, kFullSet},
        {"full_set/1024x768x16_bios", kBios, kFullSet},
        {"boundary/320x200x256_linear", kLinear, kBoundary},
        {"boundary/640x480x16_planar", kPlanar, kBoundary},
        {"boundary/1024x768x16_bios", kBios, kBoundary},
    };
    const Way ways[] = {
        // name, kind, all_cores, per_pixel, after_idle
        {"reference", Way::reference, false, false, false},
        {"engine_one_core", Way::engine, false, false, false},
        {"engine_one_core_per_pixel", Way::engine, false, true, false},
        {"engine_all_cores", Way::engine, true, false, false},
        {"engine_all_cores_per_pixel", Way::engine, true, true, false},
        {"engine_all_cores_after_idle", Way::engine, true, false, true},
        {"pixel_path", Way::pixel_path, false, false, false},
        {"pixel_path_per_pixel", Way::pixel_path, false, true, false},
    };
    for (const Case& c : cases) {
        for (const Way& w : ways) {
            const std::string name = std::string(c.name) + "/" + w.name;
            benchmark::internal::Benchmark* b =
                benchmark::RegisterBenchmark(name.c_str(), run_case, c.screen, c.view, w)->Unit(benchmark::kMillisecond);
            if (w.after_idle) {
                b->UseManualTime();
            } else {
                // Helper threads do part of the work, and the library's default CPU time covers
                // only the calling thread.
                b->UseRealTime();
            }
        }
    }
}

}  // namespace

// Written out instead of BENCHMARK_MAIN because the cases, among them the kernels found at run
// time, must be registered before the run.
int main(int argc, char** argv) {
    register_cases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
