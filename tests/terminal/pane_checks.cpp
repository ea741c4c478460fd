/*
 * Checks that a terminal pane shows the same 80-column text screen as a pcrun screenshot. Cells
 * are compared row by row, character before colours, and the cursor comes last. The first mismatch
 * ends the comparison and is returned as a message, with "" meaning that everything compared
 * agrees.
 */
#include "tests/terminal/pane_checks.h"

#include <cstdio>

namespace termtest {

uint32_t ansi_of(int pc_colour) {
    static constexpr uint32_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Swaps the blue and red bits and keeps the bright bit: 1 becomes 4, and 12 becomes 9.
    return kAnsi[pc_colour & 7] + (pc_colour & 8);
}

std::string utf8_of(char32_t c) {
    PaneScreen s;
    s.rows = {{PaneCell{c, {}, {}}}};
    return s.row_utf8(0);
}

std::string text_difference(const pctest::Shot& shot, const PaneScreen& pane, int first_row, int rows,
                            bool skip_last_column) {
    char buf[200];
    // A larger pane holds the screen centred: 100 columns give left 10, and 30 lines for 25 rows
    // give top 2.
    const int left = pane.width > 80 ? (pane.width - 80) / 2 : 0;
    const int top = pane.height > rows ? (pane.height - rows) / 2 : 0;
    for (int y = 0; y < rows; ++y) {
        const int row = first_row + y + 1;
        for (int col = 1; col <= 80; ++col) {
            // Excuses only the last cell of the first and last compared rows, colours included.
            if (skip_last_column && col == 80 && (y == 0 || y == rows - 1)) continue;
            const PaneCell& cell = pane.at(left + col - 1, top + y);
            char32_t want = shot.ch(col, row);
            if (cell.ch != want) {
                std::snprintf(buf, sizeof buf, "row %d column %d: \"%s\" where \"%s\" belongs; row: ", row,
                              col, utf8_of(cell.ch).c_str(), utf8_of(want).c_str());
                return buf + pane.row_utf8(top + y);
            }
            uint8_t a = shot.attr(col, row);
            // Attribute 0x1E wants foreground 11 on background 4. Bit 7 is masked off and so never
            // compared.
            Colour fg{Colour::indexed, ansi_of(a & 0x0F)}, bg{Colour::indexed, ansi_of((a >> 4) & 7)};
            if (!(cell.fg == fg) || !(cell.bg == bg)) {
                std::snprintf(buf, sizeof buf, "row %d column %d: colours %s on %s where attribute %02X wants %s on %s",
                              row, col, describe(cell.fg).c_str(), describe(cell.bg).c_str(), a,
                              describe(fg).c_str(), describe(bg).c_str());
                return buf;
            }
        }
    }
    if (shot.cursor_visible != pane.cursor_visible) {
        return shot.cursor_visible ? "the cursor is hidden" : "the cursor is shown";
    }
    // Both sides are brought to 0-based screen positions; a hidden cursor's place does not count.
    if (shot.cursor_visible &&
        (pane.cursor_x - left != shot.cursor_col - 1 || pane.cursor_y - top != shot.cursor_row - 1 - first_row)) {
        std::snprintf(buf, sizeof buf, "cursor at column %d row %d, not column %d row %d", pane.cursor_x - left + 1,
                      pane.cursor_y - top + 1 + first_row, shot.cursor_col, shot.cursor_row);
        return buf;
    }
    return "";
}

}  // namespace termtest
