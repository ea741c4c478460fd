/*
 * Gives the engine's tests a private machine, puts a screen and view on it, and reads the picture
 * back from its memory. use_screen must run before set_view, which divides by the screen size.
 * PollWatch adds a second thread that acts as the machine's host: the drawing thread halts in each
 * keyboard test while the host notes the pixel index and may push a key, then lets it go on. The
 * machine lock guards what the two threads share.
 */
#include "engine_machine.h"

#include <pthread.h>

#include <cmath>
#include <mutex>
#include <thread>

#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/model/runner_link.h"
#include "pc/registers.h"

namespace enginetest {

const Screen kLinear320x200{0x0013, 320, 200, 3, 256};
const Screen kPlanar640x480{0x0012, 640, 480, 2, 16};
const Screen kBios1024x768{0x0037, 1024, 768, 1, 16};

pc::Machine& test_machine() {
    // Attached before the first caller gets it, and kept until the process ends.
    static pc::Machine* m = [] {
        pc::Machine* made = pc::create_private_machine();
        pc::attach_machine(made);
        return made;
    }();
    return *m;
}

// Attached before any test runs, so that each test may also run alone.
const bool machine_attached = (test_machine(), true);

void set_mode(uint16_t ax, uint16_t bx) {
    test_machine();
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    pc::int10(r);
}

void use_screen(const Screen& s) {
    set_mode(s.mode_ax, s.mode_bx);
    kalderon::screen_width = s.width;
    kalderon::screen_height = s.height;
    kalderon::access_method = s.access_method;
    kalderon::color_count = s.colors;
}

uint8_t pixel_at(uint32_t index, uint16_t access_method) {
    pc::Machine& m = test_machine();
    if (access_method == 3) return m.linear[index & 0xFFFF];
    if (access_method == 2) {
        // Eight pixels share a byte, leftmost in the top bit, and plane p holds bit p of the
        // colour. Index 10 is bit 5 of byte 1. The width plays no part, so rows follow each other
        // without padding.
        const uint32_t offset = (index >> 3) & 0xFFFF;
        const int bit = 7 - static_cast<int>(index & 7);
        uint8_t color = 0;
        for (int p = 0; p < 4; ++p) color |= static_cast<uint8_t>(((m.planes[p][offset] >> bit) & 1) << p);
        return color;
    }
    // The index counts in rows of the picture, but memory has rows of the mode's width. With a
    // picture 400 wide in a mode 1024 wide, index 400 is row 1, column 0, at entry 1024.
    const uint32_t row = index / kalderon::screen_width;
    const uint32_t column = index % kalderon::screen_width;
    return m.bios_pixels[row * m.mode.width + column];
}

// Rounds toward zero. The value must be at least -4 and below 4 to fit.
int32_t fixed(double value) { return static_cast<int32_t>(value * 536870912.0); }

void set_view(double xmin, double xmax, double ymin, double ymax) {
    const int32_t left = fixed(xmin), top = fixed(ymax);
    // Widened because a span such as 5.8 exceeds int32_t; the screen must be at least 2 wide and 2
    // high. From -2 to 1 over 320 columns the step is 5048942, which leaves the last column 238
    // units short of the right edge.
    int32_t x_step = static_cast<int32_t>((int64_t{fixed(xmax)} - left) / (kalderon::screen_width - 1));
    int32_t y_step = static_cast<int32_t>((int64_t{top} - fixed(ymin)) / (kalderon::screen_height - 1));
    if (x_step < 1) x_step = 1;
    if (y_step < 1) y_step = 1;
    for (int i = 0; i < kalderon::screen_width; ++i) kalderon::column_x[i] = left + i * x_step;
    for (int j = 0; j < kalderon::screen_height; ++j) kalderon::row_y[j] = top - j * y_step;
}

void clear_keys() {
    pc::Machine& m = test_machine();
    pc::MachineLock lock(m);
    m.keys.clear();
}

int keys_waiting() {
    pc::Machine& m = test_machine();
    pc::MachineLock lock(m);
    return m.keys.count();
}

WatchedPass watch_pass(uint64_t stop_at, bool look_at_screens) {
    clear_keys();
    WatchedPass out;
    {
        // The results are copied inside this block, since the watch's destructor deletes them.
        PollWatch watch(stop_at, 0x011B, look_at_screens);
        out.result = kalderon::draw_mandelbrot();
        out.polls = watch.polls();
        out.screens = watch.screens();
    }
    out.last_index = kalderon::pixel_index;
    out.limit_after = kalderon::iteration_limit;
    out.keys = keys_waiting();
    clear_keys();
    return out;
}

uint64_t screen_digest() {
    const uint32_t pixels = uint32_t{kalderon::screen_width} * kalderon::screen_height;
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (uint32_t i = 0; i < pixels; ++i) h = (h ^ pixel_at(i, kalderon::access_method)) * 0x100000001B3ull;
    return h;
}

struct PollWatch::State {
    uint64_t stop_at;
    uint16_t key;
    bool look_at_screens;
    bool done = false;
    std::vector<uint32_t> polls;
    std::vector<uint64_t> screens;
    std::thread host;
};

PollWatch::PollWatch(uint64_t stop_at, uint16_t key, bool look_at_screens)
    : state_(new State{stop_at, key, look_at_screens, false, {}, {}, {}}) {
    pc::Machine& m = test_machine();
    {
        pc::MachineLock lock(m);
        pc::drive_by_script(m, true);
        // Asked for before the thread starts and before any pass, so the first test is reported
        // too.
        pc::count_to_report(m, 1, -1);  // hear of every test
    }
    state_->host = std::thread([&m, s = state_] {
        pc::lock_machine(m);
        for (;;) {
            // Both conditions are looked at again after each wait, so a wake-up for another change
            // does no harm.
            while (!s->done && pc::waiting_report(m) == pc::RunnerReport::none) {
                pc::wait_for_change(m, 100);
            }
            if (s->done) break;
            if (pc::waiting_report(m) == pc::RunnerReport::poll) {
                // The program waits inside its key test while we look at it.
                s->polls.push_back(kalderon::pixel_index);
                if (s->look_at_screens) s->screens.push_back(screen_digest());
                // The size is the number of the current test, counted from 1. The key goes in
                // before the answer, so this same test finds it.
                if (s->polls.size() == s->stop_at) {
                    pc::push_key_locked(m, s->key);
                }
                // Each request covers one test, so the next is made before the program is let go.
                pc::count_to_report(m, 1, -1);
            }
            pc::answer_report(m);
        }
        pc::unlock_machine(m);
    });
}

PollWatch::~PollWatch() {
    pc::Machine& m = test_machine();
    {
        pc::MachineLock lock(m);
        state_->done = true;
        pc::drive_by_script(m, false);
        pc::count_to_report(m, -1, -1);
    }
    // Joined without the lock, which the host needs to see `done` and leave. The state is deleted
    // only after the thread that uses it has ended.
    state_->host.join();
    delete state_;
}

std::vector<uint32_t> PollWatch::polls() const {
    pc::MachineLock lock(test_machine());
    return state_->polls;
}

std::vector<uint64_t> PollWatch::screens() const {
    pc::MachineLock lock(test_machine());
    return state_->screens;
}

}  // namespace enginetest
