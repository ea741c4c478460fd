// Starting a program in a child process, directly (no shell, no search of PATH).
#pragma once

#include "pc/model/model_only.h"

#include <sys/types.h>

namespace pc {

// Forks and runs `file` with `argv` in the child, which is killed if this process dies and
// starts with SIGPIPE at its default. With `own_group` the child leads a process group of its
// own (so that it and its children can be ended together). Returns the child's pid once execv
// has succeeded; -1 when fork or execv failed, with their errno in `error` (the failed child
// has been waited for).
pid_t start_process(const char* file, char* const argv[], bool own_group, int* error);

// Waits for the child `pid` to end (through interruptions) and gives its exit code, 128 plus the
// signal's number when a signal ended it, or 0 when it cannot be waited for.
int wait_for_exit(pid_t pid);

}  // namespace pc
