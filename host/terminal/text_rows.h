// Which rows of the 25 of the text screen a terminal with fewer rows shows.
#pragma once

#include "pc/model/display.h"

namespace host {

// The first of the rows in view when the terminal has `lines` of them (fewer than 25): the
// top rows, so that the last ones are hidden (where programs keep their static help, such
// as lektor's and tutormenu's key lines), unless the cursor is shown (`cursor_row`, -1:
// none) on a hidden row: then the view ends at the cursor's row. One rule, whatever was
// shown before, so that a screen looks the same before and after a child program. 0 when
// all 25 fit.
int choose_first_row(int lines, int cursor_row);

}  // namespace host
