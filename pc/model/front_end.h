// The one hook from the platform to the host: the program library opens and closes the front
// end that shows a machine through these two functions. They are defined by the host: by
// host/front_end_select.cpp in the programs (window, terminal or none), and by the headless
// host_none library in tests and benchmarks that link the platform without a display.
#pragma once

#include "pc/model/model_only.h"

#include "pc/model/display.h"

namespace pc {

// Chooses a display for `wanted` (none, window, terminal, or auto when nullptr/"auto"),
// starts showing `m` and feeding it keys, in a thread of this process. Returns the display
// in use. On a failure of the wanted display it says so on standard error and falls back.
DisplayKind open_front_end(Machine& m, const char* wanted);
// Stops the front end after the last program has ended: leaves the host terminal as it was
// found and prints the last text screen (up to the cursor row) there.
void close_front_end(Machine& m);

}  // namespace pc
