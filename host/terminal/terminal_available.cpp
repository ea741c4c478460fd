// Whether the machine can be shown in the terminal of standard input and output.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/front_ends.h"

namespace host {

bool terminal_available() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    const char* name = std::getenv("TERM");
    if (name == nullptr || name[0] == '\0') return false;
    // A dumb terminal gets lines of text (terminal_plain.cpp).
    if (std::strcmp(name, "dumb") == 0) return true;
    // The terminal must have a description that can address the cursor.
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(name, STDOUT_FILENO, &error) != OK) return false;
    const char* cup = tigetstr("cup");
    bool usable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    TERMINAL* probe = set_curterm(previous);
    if (probe != nullptr && probe != previous) del_curterm(probe);
    return usable;
}

}  // namespace host
