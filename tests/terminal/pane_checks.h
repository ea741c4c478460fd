// What the tests of the programs in tmux compare: a pane's cells against pcrun's screenshot
// of the same text screen.
#pragma once

#include <string>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/tmux_pane.h"

namespace termtest {

// The terminal's colour number for a PC text colour (ANSI order: red is 1, blue 4).
uint32_t ansi_of(int pc_colour);
std::string utf8_of(char32_t c);

// How the pane's cells differ from rows [first_row, first_row + rows) of a text-mode
// screenshot (1-based rows of the shot from first_row + 1); "" when they agree in every
// character, colour and the cursor. The rows are looked for where the front end puts them: in
// the middle of a pane larger than they are. With `skip_last_column` the 80th cell of the
// first and last row shown is left out (where a terminal of 80 columns marks hidden rows).
std::string text_difference(const pctest::Shot& shot, const PaneScreen& pane, int first_row = 0,
                            int rows = 25, bool skip_last_column = false);

}  // namespace termtest
