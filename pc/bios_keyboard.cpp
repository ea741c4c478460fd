// The keyboard BIOS, interrupt 16h, and its type-ahead buffer.
#include <cstdint>

#include "pc/bios.h"
#include "pc/model/machine.h"
#include "pc/model/taken_keys.h"
#include "pc/os/os.h"
#include "pc/runner_reports.h"

namespace pc {
namespace {

// A word as the 84-key functions (00h, 01h) give it: the separate cursor block reads like
// the keypad's cursor keys, keypad Enter and slash like the main keys; every other word,
// the enhanced keyboard's own keys (F11, F12, Ctrl-Up ...) among them, as it was stored.
uint16_t standard_view(uint16_t word) {
    uint8_t ch = static_cast<uint8_t>(word);
    uint8_t scan = static_cast<uint8_t>(word >> 8);
    if (scan == 0xE0) {
        if (ch == 0x0D || ch == 0x0A) scan = 0x1C;
        else if (ch == 0x2F) scan = 0x35;
    } else if (ch == 0xE0 && scan != 0) {
        ch = 0;
    }
    return static_cast<uint16_t>((scan << 8) | ch);
}

// The next key as the function sees it, not taken. False when the buffer holds none.
bool front_key(const Machine& m, bool enhanced, uint16_t* out) {
    if (m.keys.empty()) return false;
    uint16_t w = m.keys.front();
    *out = enhanced ? w : standard_view(w);
    return true;
}

uint16_t wait_and_take(Machine& m, bool enhanced) {
    MachineLock lock(m);
    uint16_t w = 0;
    while (!front_key(m, enhanced, &w)) wait_for_key(m);
    note_key_found(m, false);
    m.keys.pop();
    note_front_key_left(m);
    return w;
}

// A program that asks "is a key waiting?" over and over with nothing else between (no
// picture drawn, no retrace waited for, hardly any time gone) waits for a key a moment
// before it is told "none", instead of spinning: the answers it sees are the same, only
// fewer of them. A program that works between its tests is never held up.
class PollPacing {
public:
    static constexpr int kSpinningTests = 32;           // idle tests in a row before a pause
    static constexpr uint64_t kIdleGapNs = 20'000;
    static constexpr int kPauseMs = 5;

    // Called for a test that found no key, lock held. True when the program spins. The clock
    // is read only while nothing else shows the program at work (a new picture, a retrace),
    // so that a drawing pass, which tests for keys thousands of times a second, pays nothing
    // for it (where the clock is a call out of the program, as in the page, that counts).
    bool spinning(const Machine& m) {
        const uint32_t generation = __atomic_load_n(&m.video_generation, __ATOMIC_ACQUIRE);
        const bool unchanged = generation == generation_ && m.retrace_starts == retrace_starts_;
        generation_ = generation;
        retrace_starts_ = m.retrace_starts;
        timed_ = unchanged;
        if (!unchanged) {
            idle_tests_ = 0;
            return false;
        }
        const bool idle = os::now_ns() - last_answer_ns_ < kIdleGapNs;
        idle_tests_ = idle ? idle_tests_ + 1 : 0;
        return idle_tests_ >= kSpinningTests;
    }
    // Called as the answer goes back to the program.
    void answered() {
        if (timed_) last_answer_ns_ = os::now_ns();
    }
    void reset() {
        idle_tests_ = 0;
        timed_ = false;
    }

private:
    int idle_tests_ = 0;
    bool timed_ = false;  // the last test read the clock: its answer's time counts
    uint32_t generation_ = 0;
    uint64_t retrace_starts_ = 0;
    uint64_t last_answer_ns_ = 0;
};

PollPacing g_pacing;

// Pausing needs a person's keyboard: a key script answers polls as they come, and without
// a display no key can come.
bool may_pause(const Machine& m) {
    return !m.runner.scripted && !m.virtual_clock && m.display != DisplayKind::none &&
           !quit_requested(m);
}

void test_key(Machine& m, Registers& r, bool enhanced) {
    MachineLock lock(m);
    m.key_waiting_tests++;
    report_key_test(m);  // the host may deliver a key at this test
    uint16_t w = 0;
    bool found = front_key(m, enhanced, &w);
    if (!found && may_pause(m) && g_pacing.spinning(m)) {
        m.key_test_pauses++;
        wait_for_change(m, PollPacing::kPauseMs);  // a key wakes it at once
        found = front_key(m, enhanced, &w);
    }
    if (found) {
        note_key_found(m, true);
        g_pacing.reset();
        r.ax = w;
        r.flags = static_cast<uint16_t>(r.flags & ~kZeroFlag);
    } else {
        key_test_found_none(m);
        r.flags = static_cast<uint16_t>(r.flags | kZeroFlag);
    }
    g_pacing.answered();
}

}  // namespace

void int16(Registers& r) {
    Machine& m = machine();
    switch (r.ah()) {
        case 0x00: r.ax = wait_and_take(m, false); break;
        case 0x01: test_key(m, r, false); break;
        case 0x10: r.ax = wait_and_take(m, true); break;
        case 0x11: test_key(m, r, true); break;
        case 0x02: r.set_al(0); break;  // no shift key held
        case 0x12: r.ax = 0; break;
        case 0x05: {  // store a keystroke
            MachineLock lock(m);
            r.set_al(push_key_locked(m, r.cx) ? 0 : 1);
            break;
        }
        default: break;
    }
}

void wait_until_key_waiting() {
    Machine& m = machine();
    MachineLock lock(m);
    while (m.keys.empty()) wait_for_key(m);
    note_key_found(m, false);
}

}  // namespace pc
