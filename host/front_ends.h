// The front ends that can show a machine, as host/front_end_select.cpp chooses them.
#pragma once

#include "pc/model/display.h"

namespace host {

// SDL2 window. window_available: a graphical display can be reached. open_window starts a
// thread that shows `m` at the display's rate and feeds it keys; false when it cannot start.
bool window_available();
bool open_window(pc::Machine& m);
void close_window(pc::Machine& m);  // stops the thread and closes the window

// ncurses in the terminal of standard input and output.
bool terminal_available();
// Whether that terminal shows pictures in pixels (it is asked, with a short wait).
bool terminal_shows_pixels();
bool open_terminal(pc::Machine& m);
void close_terminal(pc::Machine& m);  // restores the terminal
// The terminal was a dumb one (TERM=dumb), shown in lines of text: the last screen is
// already there, as the last lines written, and is not printed once more.
bool terminal_wrote_last_screen();

}  // namespace host
