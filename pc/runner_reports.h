// The programs' side of a runner's key script: reports of the moments a key script acts on.
//
// When a key script drives the machine (RunnerLink::scripted), a program reports each time it
// waits for a key with the buffer empty, and at the key-waiting tests and retrace starts the
// runner asked to hear of (pc/model/runner_link.h); it then waits until the runner has
// answered (put a key in, taken a screenshot, or ended the program). Without a script these
// calls only wait for keys or count.
//
// All but write_transcript are called with the machine's lock held.
#pragma once

#include <cstddef>

#include "pc/model/machine.h"

namespace pc {

// Waits until something changed that may have put a key in the buffer. The caller checks
// the buffer again afterwards.
void wait_for_key(Machine& m);
// One "is a key waiting?" test was answered by the BIOS.
void report_key_test(Machine& m);
// A key-waiting test found the buffer empty. A program that tests for keys where none can
// ever come would test for ever (meshview turns until a key is pressed): it is ended as a
// key wait is, with kNoKeyExitCode and one line on standard error.
void key_test_found_none(Machine& m);
// A program reading port 3DAh saw a vertical retrace begin.
void report_retrace_start(Machine& m);
// The first program is about to exit (the runner takes its last screenshot).
void report_exit(Machine& m);

// Every byte that reaches the console or the DOS standard output, in order, as written to
// the screen (after the line-end translation of the standard output). Called without the
// lock; appends to the machine's transcript when the runner asked for one. A write that fails
// ends the transcript and leaves its errno in the machine's runner.transcript_error.
void write_transcript(const void* bytes, size_t count);

}  // namespace pc
