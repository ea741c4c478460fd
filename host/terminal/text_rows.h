// Which rows of the 25 of the text screen a terminal with fewer rows shows.
#pragma once

#include "pc/model/display.h"

namespace host {

// The first of the rows in view when the terminal has `lines` of them (fewer than 25): the
// cursor's row (-1: none shown) and the rows that changed (`changed`, 25 of them) come into
// view where they fit together, moving the view from `first_row` as little as may be; else
// the view stays. 0 when all 25 fit.
int choose_first_row(int first_row, int lines, const bool* changed, int cursor_row);

}  // namespace host
