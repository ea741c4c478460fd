// The front ends that can show a machine: one table (front_end_table.cpp), each entry a name,
// whether it can show the machine here, and its start and end. host/front_end_select.cpp
// chooses among them by PC_DISPLAY or pcrun's --display; the clock is chosen apart from them
// (a shown machine runs on the real clock, an unshown one on the virtual).
#pragma once

#include <span>
#include <string>

#include "pc/model/display.h"

namespace host {

// The longest a window or a terminal waits for the machine's lock. A program stopped or stuck
// while it holds the lock must not freeze the front end: it keeps its last picture, takes its
// events (the close button, Ctrl-C three times) and keeps the keys typed meanwhile until the
// lock is free.
inline constexpr int kLockWaitMs = 20;

struct FrontEnd {
    const char* name;  // as PC_DISPLAY and pcrun's --display name it
    pc::DisplayKind kind;
    // Whether it can show the machine here (a front end this build lacks never can).
    bool (*available)();
    // Starts showing `m` and feeding it keys; false when it cannot start.
    bool (*open)(pc::Machine& m);
    // Stops it after the last program has ended, the host's terminal left as it was found.
    void (*close)(pc::Machine& m);
    // For a program that joins a machine this front end shows from another program (a child):
    // nullptr where the front end needs nothing of the child.
    void (*join)(pc::Machine& m);
    // After the close, the last text screen is printed and the machine's end notes are told on
    // standard error (not by the page, which keeps showing both).
    bool tells_the_end;
    // What it says on standard error when it was tried and could not start.
    const char* failure;
    // Why it cannot show the machine where it is expected to (a graphical display named that
    // cannot be reached, a terminal whose TERM is unknown); "" when it is available or simply
    // not there. nullptr: never said.
    std::string (*unusable)();
    // Why it is not there at all, for a display that was asked for by name.
    const char* absent;
};

// Every front end, in the order `auto` tries them (the page, the window, the terminal) and a
// display asked for falls back; `none` last, always available.
std::span<const FrontEnd> front_ends();

// SDL2 window (host/window; host/no_window.cpp where the build has none). window_available: a
// graphical display can be reached. open_window starts a thread that shows `m` at the
// display's rate and feeds it keys; false when it cannot start.
bool window_available();
// A display named (DISPLAY, WAYLAND_DISPLAY) that SDL cannot reach: which one, else "".
std::string window_unusable();
bool open_window(pc::Machine& m);
void close_window(pc::Machine& m);  // stops the thread and closes the window

// ncurses in the terminal of standard input and output (host/terminal; host/no_terminal.cpp).
bool terminal_available();
// Standard input and output are a terminal whose TERM names no description that can show the
// machine: what is wrong and what to try, else "".
std::string terminal_unusable();
// Whether that terminal shows pictures in pixels (it is asked, with a short wait).
bool terminal_shows_pixels();
bool open_terminal(pc::Machine& m);
void close_terminal(pc::Machine& m);  // restores the terminal
// The terminal was a dumb one (TERM=dumb), shown in lines of text: the last screen is
// already there, as the last lines written, and is not printed once more.
bool terminal_wrote_last_screen();

// The browser page's canvas (host/web/page_front_end.cpp; host/no_page.cpp natively): shows
// the machine, takes the page's keys and plays the page's key script, in the program's own
// thread (the page gets its turns at the program's waits).
bool page_available();
bool open_page(pc::Machine& m);
void close_page(pc::Machine& m);
void join_page(pc::Machine& m);

}  // namespace host
