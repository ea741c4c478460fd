// The runner's side of a machine: what a runner (pcrun) sets up before the first program
// starts, and how it hears the programs' reports and answers them while a key script drives
// the machine. The programs' side is pc/runner_reports.h. The machine's fields stay behind
// these functions.
//
// A report: a program that a key script drives stops at a moment the script may act on
// (it waits for a key with the buffer empty, a counted key-waiting test or retrace start, its
// exit) and waits until the runner has answered; the runner answers with the lock held, after
// putting a key in, taking a screenshot, or nothing.
//
// All are called with the machine's lock held, except transcript_error.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>

namespace pc {

struct Machine;

// Processor models that the identification tests can meet.
enum class CpuModel : uint8_t { i8086 = 0, i80186 = 1, i80286 = 2, i80386 = 3, i80386_v86 = 4 };

// What a program reports.
enum class RunnerReport : uint8_t {
    none = 0,
    key_wait = 1,  // a program waits for a key and the buffer is empty
    poll = 2,      // the counted key-waiting test has come
    frame = 3,     // a retrace start: the counted one, or any with record_every_frame
    exit = 4,      // the first program is ending
};

// Before the first program starts.
void set_processor(Machine& m, CpuModel cpu);
void set_enhanced_keyboard(Machine& m, bool enhanced);  // bit 4 of 0040h:0096h
void set_program_name(Machine& m, const char* name);    // cut to kProgramNameSize - 1 bytes
// Every retrace start is reported (a recording on the virtual clock takes a picture at each),
// beside the counted ones.
void record_every_frame(Machine& m);

// While `on`, programs report and wait for answers; off, the person at the display types
// and every waiting report goes on unanswered.
void drive_by_script(Machine& m, bool on);
bool driven_by_script(const Machine& m);
// The next reports of a key test and of a retrace start: at the `polls`-th key-waiting test
// and the `frames`-th retrace start from now (-1: none).
void count_to_report(Machine& m, int32_t polls, int32_t frames);
// The poll or frame report that waits is the counted one.
bool poll_count_reached(const Machine& m);
bool frame_count_reached(const Machine& m);

// The report that waits to be answered; none when no report waits.
RunnerReport waiting_report(const Machine& m);
// The program that reported goes on.
void answer_report(Machine& m);

// The keyboard buffer holds a key.
bool key_in_buffer(const Machine& m);

// The errno of a program's failed transcript write; 0 when none failed. Without the lock.
int transcript_error(const Machine& m);

}  // namespace pc
