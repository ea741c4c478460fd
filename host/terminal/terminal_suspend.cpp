// Ctrl-Z in the terminal: the whole machine stops, not only the process that shows it. The
// programs may run in processes of their own (under the runner, in a process group of their
// own), so they are stopped with it and go on with it, through the SIGTSTP handler of
// terminal_restore.
#include <signal.h>
#include <unistd.h>

#include "host/terminal/terminal_restore.h"
#include "host/terminal/terminal_state.h"

namespace host {

void note_machine_processes(Terminal& t) {
    int32_t pids[pc::kMaxProgramProcesses];
    const int n = pc::program_processes(*t.m, pids);
    const pid_t self = getpid();
    const pid_t own_group = getpgrp();
    int targets[2 * pc::kMaxProgramProcesses];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (pids[i] == self) continue;
        targets[count++] = pids[i];
        // A group of their own also holds children not yet on the machine's list.
        const pid_t group = getpgid(pids[i]);
        if (group > 0 && group != own_group) {
            bool noted = false;
            for (int k = 0; k < count; ++k) noted = noted || targets[k] == -group;
            if (!noted) targets[count++] = -group;
        }
    }
    set_terminal_companions(targets, count);
}

void suspend_machine(Terminal& t) {
    // In the process group of the session's leader there is no shell with job control to
    // resume it (a program started by a shell script, by ssh with a command, ...): no stop.
    if (getpgrp() == getsid(0)) return;
    note_machine_processes(t);
    // Handled on this thread: the handler stops the machine, puts the terminal back and
    // stops this process; it returns once `fg` lets them all go on.
    raise(SIGTSTP);
}

}  // namespace host
