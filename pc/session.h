// How a program comes onto a machine.
#pragma once

namespace pc {

// Called first by every program. Runs the program on the machine named by the environment
// (PC_MACHINE_FD, set by pcrun or by the parent program that started this one), or makes a
// new machine shown on the display that PC_DISPLAY names ("window", "terminal", "none"),
// else the best one available. `name` is the program's name (window title).
//
// `--help` or `--version` as the only argument prints `usage` (followed by the displays to
// choose from and the program's manual page) or the program's name and version to standard
// output and ends the program with exit code 0 before any machine is made; every other command
// line reaches the program unchanged (so does every command line when `usage` is nullptr).
//
// A program run directly with the `none` display and no key script can never get a key: when
// it waits for one it ends at once with exit code 124 and a line on standard error.
void start(int argc, char** argv, const char* name, const char* usage = nullptr);

}  // namespace pc
