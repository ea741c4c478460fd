// The table of front ends (front_ends.h).
#include "host/front_ends.h"

namespace host {
namespace {

bool always() { return true; }
bool show_nothing(pc::Machine&) { return true; }
void stop_nothing(pc::Machine&) {}

// The values are positional and follow the member order of FrontEnd. "none" must stay last: none()
// takes the back row, and first_available stops its loop one row before it.
constexpr FrontEnd kFrontEnds[] = {
    {"page", pc::DisplayKind::page, page_available, open_page, close_page, join_page, false,
     "cannot show the machine in the page", nullptr, "this is no page"},
    {"window", pc::DisplayKind::window, window_available, open_window, close_window, nullptr, true,
     "cannot open a window", window_unusable, "no graphical display is named (DISPLAY, WAYLAND_DISPLAY)"},
    {"terminal", pc::DisplayKind::terminal, terminal_available, open_terminal, close_terminal, nullptr, true,
     "cannot show the machine in this terminal", terminal_unusable,
     "standard input and output are not a terminal"},
    {"none", pc::DisplayKind::none, always, show_nothing, stop_nothing, nullptr, true, "", nullptr, ""},
};

}  // namespace

// The array has static storage, so pointers to its rows, such as g_opened, stay valid for the
// whole run.
std::span<const FrontEnd> front_ends() { return kFrontEnds; }

}  // namespace host
