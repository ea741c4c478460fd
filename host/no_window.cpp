// A build without the window front end: no window is ever available.
#include "host/front_ends.h"

namespace host {

bool window_available() { return false; }
std::string window_unusable() { return ""; }
bool open_window(pc::Machine&) { return false; }
void close_window(pc::Machine&) {}

}  // namespace host
