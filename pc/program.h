// This process as a program on the machine: what pc::start learned and how a program ends.
// Shared by the start-up, the runner reports and program execution; not for the programs.
#pragma once

#include "pc/model/machine.h"

namespace pc {

struct ProgramState {
    bool started = false;         // pc::start ran in this process
    bool first = false;           // the first program on the machine (not a child)
    bool owns_front_end = false;  // this process opened the front end
    bool ended = false;           // the end path has run (guards the exit handler)
    int machine_fd = -1;          // the machine's descriptor, inherited by children
    int argc = 0;
    char** argv = nullptr;
    const char* name = "program";
};

ProgramState& program_state();

// Takes this process off the machine's program list (lock held). Does nothing when it is
// not on it.
void deregister_program(Machine& m, int pid);

// Ends this program with `code` (lock held; it is released). `tell_runner`: the first
// program tells the runner (report_exit) so that a script can take its last screenshot.
[[noreturn]] void end_program(Machine& m, int code, bool tell_runner);

// The front end was closed (m.quit_requested): ends this program at once (lock held).
[[noreturn]] void end_program_on_quit(Machine& m);

// Exit code of a program that waits for a key that can never come (no display, no script).
constexpr int kNoKeyExitCode = 124;

}  // namespace pc
