// The one hook from the platform to the host: the program library opens, joins and closes the
// front end that shows a machine through these three functions. They are defined by the host:
// by host/front_end_select.cpp, the choice from the table of front ends (host/front_ends.h:
// the window, the terminal and none natively, the page in the page's build), and by the
// headless host_none library in tests and benchmarks that link the platform without a display.
#pragma once

#include "pc/model/model_only.h"

#include "pc/model/display.h"

namespace pc {

// Chooses a display for `wanted` (a name of the table, or auto when nullptr/"auto"), starts
// showing `m` and feeding it keys (natively in a thread of this process, in the page at the
// program's waits), and chooses the clock (real when shown, virtual with none). Returns the
// display in use. Where the display asked for cannot show the machine, or auto finds the
// user at a terminal that cannot (TERM unknown), it says why in one line on standard error
// and ends the process with `refusal_exit_code`: nothing runs unseen where a person expects
// to see it.
DisplayKind open_front_end(Machine& m, const char* wanted, int refusal_exit_code = 1);
// A program that joins a machine another program opened the front end for (a child program,
// or one started by pcrun), shown by `shown`: the front end learns of it where it runs in the
// program's own thread (the page); natively nothing is done.
void join_front_end(Machine& m, DisplayKind shown);
// Stops the front end after the last program has ended: leaves the host terminal as it was
// found and prints the last text screen (up to the cursor row) there.
void close_front_end(Machine& m);

}  // namespace pc
