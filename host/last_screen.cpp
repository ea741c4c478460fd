// The last text screen, from a snapshot.
#include "host/last_screen.h"

#include "host/utf8.h"
#include "pc/model/font.h"

namespace host {

std::string last_text_screen(const pc::Screen& s) {
    std::string out;
    const int rows = s.text ? pc::kTextRows : s.overlay_rows;
    const int columns = s.text ? pc::kTextColumns : s.overlay_columns;
    const int last_row = s.cursor.row < rows ? s.cursor.row : rows - 1;
    auto at = [&](int row, int col) -> uint8_t {
        return s.text ? s.cells[row][col * 2] : s.overlay[row][col];
    };
    size_t kept = 0;  // length of out up to the last row that is not empty
    for (int row = 0; row <= last_row; ++row) {
        int end = columns;
        while (end > 0 && (at(row, end - 1) == 0 || pc::codepage_unicode[at(row, end - 1)] == U' ')) --end;
        if (!s.text && end == 0) continue;
        for (int col = 0; col < end; ++col) {
            const uint8_t c = at(row, col);
            append_utf8(out, c == 0 ? U' ' : pc::codepage_unicode[c]);
        }
        if (end > 0) kept = out.size() + 1;
        out += '\n';
    }
    out.resize(kept);
    return out;
}

}  // namespace host
