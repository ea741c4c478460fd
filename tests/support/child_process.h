// Starting a program as a child process of a test, with its standard streams, folder and
// environment set, and waiting for its end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace pctest {

// What a child is started with; a designated initializer names only what it needs.
struct ChildSetup {
    std::vector<std::string> argv = {};       // argv[0] is the program's path
    std::string workdir = {};                 // "" = the test's own
    std::string stdout_path = {};             // "" = /dev/null; a file is made or emptied
    std::string stderr_path = {};             // likewise
    std::vector<std::string> env = {};        // NAME=value set for the child
    std::vector<std::string> unset = {};      // names removed besides the machine's own
    bool own_group = false;                   // its own process group, so that it ends as a whole
};

// The child's id, or -1 when it could not be started. Standard input is /dev/null, and the
// machine's variables (PC_MACHINE_FD, PC_TRANSCRIPT_FD, PC_DISPLAY) are removed before `env`
// is set. HOME is the test's own (test_home()) and the XDG folder variables are unset, so
// that what terminals, X clients and the graphics driver keep in a home stays there. A child that cannot open its streams or enter `workdir` ends with 126, one that
// cannot run the program with 127.
pid_t start_child(const ChildSetup& setup);

// A home folder of the test process's own, made at the first call, removed when it ends.
const std::string& test_home();

// Waits up to `limit` for `pid` to end: its exit code (128 + the signal when killed), or -1
// while it still runs or when it is not a child to wait for.
int wait_exit(pid_t pid, std::chrono::milliseconds limit);

// The state letter of process `pid` in /proc/PID/stat (R, S, T, Z, ...); '\0' when there is
// no such process to read, '?' when the line has no state.
char process_state(pid_t pid);

// How a child run to its end by run_child ended.
struct ChildOutcome {
    int exit_code = -1;  // -1: not started, or still running when the time was up (then killed)
    std::string out, err;
};

// Starts `setup` and waits up to `limit` for its end; a child still running then is killed
// (its whole group with own_group). Its standard output and error go into files of a fresh
// folder where `setup` names none, and are read back.
ChildOutcome run_child(ChildSetup setup,
                       std::chrono::milliseconds limit = std::chrono::milliseconds::max());

// ASAN_OPTIONS for a program with a window, or one that tries a display, under the sanitizer
// build: the system libraries behind a window (D-Bus, the GL driver) keep allocations for the
// life of the process, which the leak check would report as ours. Leaks of our own code are
// checked by the runs without a window.
std::string asan_options_without_leak_check();

}  // namespace pctest
