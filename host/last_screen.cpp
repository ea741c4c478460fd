// The last text screen, from a snapshot.
#include "host/last_screen.h"

#include "host/screen_text.h"
#include "host/utf8.h"

namespace host {

std::string last_text_screen(const pc::Screen& s) {
    std::string out;
    const int rows = s.text ? pc::kTextRows : s.overlay_rows;
    const int last_row = s.cursor.row < rows ? s.cursor.row : rows - 1;
    size_t kept = 0;  // length of out up to the last row that is not empty
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        if (s.text) {
            line = trimmed_text_row(s, row);
        } else {
            // Text over graphics has no colours of its own to hide it.
            int end = s.overlay_columns;
            while (end > 0 && shown_character(s.overlay[row][end - 1], 0x07) == U' ') --end;
            if (end == 0) continue;
            for (int col = 0; col < end; ++col) append_utf8(line, shown_character(s.overlay[row][col], 0x07));
        }
        out += line;
        if (!line.empty()) kept = out.size() + 1;
        out += '\n';
    }
    out.resize(kept);
    return out;
}

}  // namespace host
