// The runner's side of a machine, over its RunnerLink and the few fields it sets up.
#include "pc/model/runner_link.h"

#include <cstdio>

#include "pc/model/machine.h"

namespace pc {

// Sets up a machine for its runner and carries the report handshake through m.runner. A report
// waits while request_seq differs from answer_seq; answering copies the first into the second and
// signals the change. Nothing here takes the lock.
void set_processor(Machine& m, CpuModel cpu) { m.cpu = cpu; }

void set_enhanced_keyboard(Machine& m, bool enhanced) {
    if (enhanced) m.bios_keyboard_flags_96 |= 0x10;
    else m.bios_keyboard_flags_96 &= static_cast<uint8_t>(~0x10);
}

void set_program_name(Machine& m, const char* name) {
    std::snprintf(m.program_name, sizeof m.program_name, "%s", name);
}

void record_every_frame(Machine& m) { m.runner.every_frame = 1; }

void drive_by_script(Machine& m, bool on) {
    m.runner.scripted = on ? 1 : 0;
    // Lets waiting programs notice the cleared flag; the sequence numbers stay untouched, so
    // waiting_report can still name a request.
    if (!on) signal_change(m);
}

bool driven_by_script(const Machine& m) { return m.runner.scripted != 0; }

void count_to_report(Machine& m, int32_t polls, int32_t frames) {
    m.runner.poll_countdown = polls;
    m.runner.frame_countdown = frames;
}

bool poll_count_reached(const Machine& m) { return m.runner.poll_countdown == 0; }

bool frame_count_reached(const Machine& m) { return m.runner.frame_countdown == 0; }

RunnerReport waiting_report(const Machine& m) {
    if (m.runner.request_seq == m.runner.answer_seq) return RunnerReport::none;
    return static_cast<RunnerReport>(m.runner.request);
}

void answer_report(Machine& m) {
    // Set before the signal, so that a woken program finds the numbers equal.
    m.runner.answer_seq = m.runner.request_seq;
    signal_change(m);
}

bool key_in_buffer(const Machine& m) { return !m.keys.empty(); }

int transcript_error(const Machine& m) {
    // Atomic because callers need not hold the lock; relaxed, so it orders no other field.
    return __atomic_load_n(&m.runner.transcript_error, __ATOMIC_RELAXED);
}

}  // namespace pc
