// Whether the machine can be shown in the terminal of standard input and output, and what is
// wrong with a terminal that cannot show it.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/front_ends.h"

namespace host {
namespace {

enum class Description { usable, unset, unknown, no_cursor };

// What TERM names: a description that can address the cursor, or what it lacks. A dumb
// terminal counts as usable: it gets lines of text (terminal_plain.cpp).
Description description(const char* name) {
    if (name == nullptr || name[0] == '\0') return Description::unset;
    if (std::strcmp(name, "dumb") == 0) return Description::usable;
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(name, STDOUT_FILENO, &error) != OK) return Description::unknown;
    const char* cup = tigetstr("cup");
    const bool usable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    TERMINAL* probe = set_curterm(previous);
    if (probe != nullptr && probe != previous) del_curterm(probe);
    return usable ? Description::usable : Description::no_cursor;
}

bool on_a_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace

bool terminal_available() { return on_a_terminal() && description(std::getenv("TERM")) == Description::usable; }

std::string terminal_unusable() {
    if (!on_a_terminal()) return "";
    const char* name = std::getenv("TERM");
    const std::string term = name != nullptr ? name : "";
    switch (description(name)) {
        case Description::usable: return "";
        case Description::unset: return "TERM is not set; try TERM=xterm-256color";
        case Description::unknown: return "TERM=" + term + " has no terminfo entry; try TERM=xterm-256color";
        case Description::no_cursor: return "TERM=" + term + " cannot move the cursor; try TERM=xterm-256color or TERM=dumb";
    }
    return "";
}

}  // namespace host
