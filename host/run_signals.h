// The signals that end pcrun from outside (kill, a terminal hung up, Ctrl-C where nothing is
// shown): caught, so that the run ends in order (the program ended, the screenshot taken, the
// recording written, the terminal put back) and pcrun then ends by the same signal.
#pragma once

#include "pc/model/machine.h"

namespace host {

// From now on every signal whose default action ends the process and that comes from outside
// (not a fault of pcrun's own) is noted and wakes whoever waits on `m`. SIGXFSZ is ignored, so
// that a write over the file-size limit fails with EFBIG and is reported, and so is SIGPIPE.
void catch_ending_signals(pc::Machine& m);
// The first such signal that came, 0 while none did.
int caught_signal();
// Ends pcrun by `sig` with the signal's default action.
[[noreturn]] void end_by_signal(int sig);

}  // namespace host
