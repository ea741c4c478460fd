// How a program comes onto a machine, and how it leaves when its front end is closed.
#pragma once

#include "machine.h"

namespace pc {

// Called first by every program. Runs the program on the machine named by the environment
// (PC_MACHINE_FD, set by pcrun or by the parent program that started this one), or makes a
// new machine shown on the display that PC_DISPLAY names ("window", "terminal", "none"),
// else the best one available. `name` is the program's name (window title).
//
// A program run directly with the `none` display and no key script can never get a key: when
// it waits for one it ends at once with exit code 124 and a line on standard error.
void start(int argc, char** argv, const char* name);

// The user closed the front end: every program on the machine ends at once.
//
// For the front ends: call this from the front end's thread, without the machine's lock,
// when the window is closed. It only sets m.quit_requested, wakes every waiting party and
// returns at once; keep the thread running (or let it end) and do not tear the window down
// yourself: close_window / close_terminal is still called as usual, from the thread that
// ends the program.
//
// What follows: each program on the machine ends with exit code 0 at its next key wait, key
// test, retrace start or host report, or as soon as the child it waits for has ended. The
// first program's process closes its front end (which restores the terminal and prints the
// last text screen) and exits. pcrun, when it owns the front end, ends the programs' whole
// process group itself and exits 0. A program that shows no sign of life within two seconds
// (busy without any of those calls) is ended the hard way: its children are killed and the
// process exits without closing the front end.
void quit_machine(Machine& m);

}  // namespace pc
