#include "explorer/engine/rows_ahead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "explorer/view_state.h"

namespace kalderon {

namespace {

constexpr int kMaxHelpers = 64;

// The counts of the whole picture, row r at r * width. Pages are touched only as far as the
// largest picture drawn so far reaches.
uint16_t counts[kCoordinateSlots * kCoordinateSlots];
// The pass whose counts each row holds; pass numbers start at 1, so 0 is never current.
std::atomic<uint32_t> row_ready[kCoordinateSlots];
std::atomic<uint32_t> next_row{0};      // the next row nobody works on yet
// The current pass, stored once its inputs are: a helper that reads it sees them. The last
// pass that ended: no row of it is taken any more.
std::atomic<uint32_t> current_pass{0};
std::atomic<uint32_t> ended_pass{0};
std::atomic<int> helpers_wanted{0};     // helpers taking part in the current pass
PassShape shape;                        // inputs of the current pass, fixed while it runs

// A pause in a spin loop.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void work_out_row(uint32_t row, uint32_t pass) {
    const RowWork work{shape.column_x, shape.row_y,          shape.width,
                       static_cast<uint16_t>(row), 1,         shape.limit,
                       counts + row * shape.width};
    shape.count_rows(work);
    if (shape.row_done != nullptr) shape.row_done(shape.width, static_cast<uint16_t>(row), work.counts);
    row_ready[row].store(pass, std::memory_order_release);
}

// Takes rows of `pass` one at a time until none is left or the pass ends.
void work_out_rows(uint32_t pass) {
    while (ended_pass.load(std::memory_order_relaxed) != pass) {
        const uint32_t row = next_row.fetch_add(1, std::memory_order_relaxed);
        if (row >= shape.height) break;
        work_out_row(row, pass);
    }
}

// Helper threads look out for a pass a while after each, then sleep, and are ended when the
// program ends. Passes often follow each other closely (a key stops one and the next begins at
// once), and a sleeping thread takes tens of microseconds to wake, as does waking many; so a
// pass's helpers take part without a lock, and the drawing thread wakes only the first
// sleeping helper, which wakes the others.
//
// A helper counts itself busy before it looks whether its pass still runs (not yet ended, and
// no later pass begun), and end_rows marks the pass ended before it waits until no helper is
// busy: so no helper reads a pass's inputs once end_rows has returned, and the next pass may
// change them.
struct Helpers {
    std::mutex mutex;
    std::condition_variable lead_wake;  // for helper 0: a pass begins, or the program ends
    std::condition_variable wake;       // for the others: the same, passed on by helper 0
    std::condition_variable idle;       // no helper is busy any more
    std::thread threads[kMaxHelpers];
    int started = 0;                    // threads made so far; the drawing thread alone touches it
    std::atomic<int> busy{0};
    std::atomic<bool> quitting{false};

    static bool look_out_for_a_pass_after(uint32_t seen) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        for (uint32_t spins = 1; current_pass.load(std::memory_order_relaxed) == seen; ++spins) {
            relax();
            if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
        }
        return true;
    }

    void run(int id) {
        uint32_t seen = 0;
        for (;;) {
            if (!look_out_for_a_pass_after(seen)) {
                std::unique_lock<std::mutex> lock(mutex);
                (id == 0 ? lead_wake : wake).wait(lock, [&] {
                    return quitting.load(std::memory_order_relaxed) ||
                           current_pass.load(std::memory_order_relaxed) != seen;
                });
            }
            if (quitting.load(std::memory_order_relaxed)) return;
            seen = current_pass.load();
            if (id >= helpers_wanted.load(std::memory_order_relaxed)) continue;
            if (id == 0) wake.notify_all();  // the others that sleep
            busy.fetch_add(1);
            if (ended_pass.load() != seen && current_pass.load() == seen) work_out_rows(seen);
            if (busy.fetch_sub(1) == 1) {
                { std::lock_guard<std::mutex> lock(mutex); }
                idle.notify_all();
            }
        }
    }

    ~Helpers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quitting.store(true);
        }
        lead_wake.notify_all();
        wake.notify_all();
#ifdef __EMSCRIPTEN__
        // In the page a helper's worker starts only once the page has had a turn, which a
        // program ending at once never gives it: waiting for it would hang the page. The
        // module's end stops every worker.
        for (int i = 0; i < started; ++i) threads[i].detach();
#else
        for (int i = 0; i < started; ++i) threads[i].join();
#endif
    }
};

Helpers helpers;

}  // namespace

void begin_rows(const PassShape& new_shape) {
    int wanted = new_shape.helpers;
    if (wanted < 0) wanted = 0;
    if (wanted > kMaxHelpers) wanted = kMaxHelpers;
    while (helpers.started < wanted) {
        const int id = helpers.started;
        helpers.threads[id] = std::thread([id] { helpers.run(id); });
        ++helpers.started;
    }
    shape = new_shape;
    next_row.store(0, std::memory_order_relaxed);
    helpers_wanted.store(wanted, std::memory_order_relaxed);
    uint32_t pass = current_pass.load(std::memory_order_relaxed) + 1;
    if (pass == 0) pass = 1;
    {
        std::lock_guard<std::mutex> lock(helpers.mutex);  // no sleeping helper misses the pass
        current_pass.store(pass);
    }
    if (wanted > 0) helpers.lead_wake.notify_one();
}

const uint16_t* row_counts(uint16_t row) {
    const uint32_t pass = current_pass.load(std::memory_order_relaxed);
    for (uint32_t waits = 0; row_ready[row].load(std::memory_order_acquire) != pass; ++waits) {
        // While a helper has the row in hand, work out one that nobody has taken yet (the
        // row itself when the helpers are behind).
        if (next_row.load(std::memory_order_relaxed) < shape.height) {
            const uint32_t other = next_row.fetch_add(1, std::memory_order_relaxed);
            if (other < shape.height) {
                work_out_row(other, pass);
                continue;
            }
        }
        // A row takes microseconds: spin a while before giving the core away.
        if (waits < 4096) {
            relax();
        } else {
            std::this_thread::yield();
        }
    }
    return counts + static_cast<uint32_t>(row) * shape.width;
}

void end_rows() {
    ended_pass.store(current_pass.load(std::memory_order_relaxed));
    // The helpers are at most finishing a row each.
    for (uint32_t waits = 0; waits < 4096 && helpers.busy.load() != 0; ++waits) relax();
    if (helpers.busy.load() == 0) return;
    std::unique_lock<std::mutex> lock(helpers.mutex);
    helpers.idle.wait(lock, [] { return helpers.busy.load() == 0; });
}

}  // namespace kalderon
