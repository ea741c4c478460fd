#include "explorer/engine/rows_ahead.h"

#include <atomic>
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
std::atomic<bool> stopping{false};      // the pass has ended: take no further rows
std::atomic<uint32_t> current_pass{0};
PassShape shape;                        // inputs of the current pass, fixed while it runs

// A pause in a spin loop.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void work_out_row(uint32_t row) {
    const RowWork work{shape.column_x, shape.row_y,          shape.width,
                       static_cast<uint16_t>(row), 1,         shape.limit,
                       counts + row * shape.width};
    shape.count_rows(work);
    row_ready[row].store(current_pass.load(std::memory_order_relaxed), std::memory_order_release);
}

// Takes rows one at a time until none is left or the pass ends.
void work_out_rows() {
    while (!stopping.load(std::memory_order_relaxed)) {
        const uint32_t row = next_row.fetch_add(1, std::memory_order_relaxed);
        if (row >= shape.height) break;
        work_out_row(row);
    }
}

// Helper threads sleep between passes and are ended when the program ends.
struct Helpers {
    std::mutex mutex;
    std::condition_variable wake;  // a pass begins, or the program ends
    std::condition_variable idle;  // the last busy helper finished its rows
    std::thread threads[kMaxHelpers];
    int started = 0;
    int wanted = 0;  // helpers taking part in the current pass
    int busy = 0;
    uint32_t pass = 0;
    bool quitting = false;

    void run(int id) {
        uint32_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quitting || pass != seen; });
            if (quitting) return;
            seen = pass;
            if (id >= wanted || stopping.load(std::memory_order_relaxed)) continue;
            ++busy;
            lock.unlock();
            work_out_rows();
            lock.lock();
            if (--busy == 0) idle.notify_all();
        }
    }

    ~Helpers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quitting = true;
        }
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
    std::unique_lock<std::mutex> lock(helpers.mutex);
    while (helpers.started < wanted) {
        const int id = helpers.started;
        helpers.threads[id] = std::thread([id] { helpers.run(id); });
        ++helpers.started;
    }
    shape = new_shape;
    next_row.store(0, std::memory_order_relaxed);
    stopping.store(false, std::memory_order_relaxed);
    uint32_t pass = current_pass.load(std::memory_order_relaxed) + 1;
    if (pass == 0) pass = 1;
    current_pass.store(pass, std::memory_order_relaxed);
    helpers.wanted = wanted;
    ++helpers.pass;
    lock.unlock();
    helpers.wake.notify_all();
}

const uint16_t* row_counts(uint16_t row) {
    const uint32_t pass = current_pass.load(std::memory_order_relaxed);
    for (uint32_t waits = 0; row_ready[row].load(std::memory_order_acquire) != pass; ++waits) {
        // While a helper has the row in hand, work out one that nobody has taken yet (the
        // row itself when the helpers are behind).
        if (next_row.load(std::memory_order_relaxed) < shape.height) {
            const uint32_t other = next_row.fetch_add(1, std::memory_order_relaxed);
            if (other < shape.height) {
                work_out_row(other);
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
    stopping.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(helpers.mutex);
    helpers.idle.wait(lock, [] { return helpers.busy == 0; });
}

}  // namespace kalderon
