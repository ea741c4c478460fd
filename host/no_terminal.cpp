// A build without the terminal front end: the terminal is never available.
#include "host/front_ends.h"

namespace host {

bool terminal_available() { return false; }
std::string terminal_unusable() { return ""; }
bool terminal_shows_pixels() { return false; }
bool open_terminal(pc::Machine&) { return false; }
void close_terminal(pc::Machine&) {}
bool terminal_wrote_last_screen() { return false; }

}  // namespace host
