// What the platform asks of a front end. The front ends live in host/ and implement this.
#pragma once

#include "machine.h"

namespace pc {

// Chooses a display for `wanted` (none, window, terminal, or auto when nullptr/"auto"),
// starts showing `m` and feeding it keys, in a thread of this process. Returns the display
// in use. On a failure of the wanted display it says so on standard error and falls back.
DisplayKind open_front_end(Machine& m, const char* wanted);
// Stops the front end after the last program has ended: leaves the host terminal as it was
// found and prints the last text screen (up to the cursor row) there.
void close_front_end(Machine& m);

}  // namespace pc
