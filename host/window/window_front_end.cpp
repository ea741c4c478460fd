// Placeholder until the window front end exists: no window can be opened.
#include "host/front_ends.h"

namespace host {
bool window_available() { return false; }
bool open_window(pc::Machine&) { return false; }
void close_window(pc::Machine&) {}
}  // namespace host
