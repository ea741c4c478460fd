/*
 * Works without state; 20 lines with the cursor on row 22 give 3, so rows 3 to 22 show.
 */
#include "host/terminal/text_rows.h"

namespace host {

int choose_first_row(int lines, int cursor_row) {
    if (lines >= pc::kTextRows || lines <= 0) return 0;
    if (cursor_row < lines || cursor_row >= pc::kTextRows) return 0;
    return cursor_row - lines + 1;
}

}  // namespace host
