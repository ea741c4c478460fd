#include "host/screen_text.h"

#include "host/utf8.h"
#include "pc/model/font.h"

namespace host {

char32_t shown_character(uint8_t byte, uint8_t attribute) {
    if (byte == 0 || (attribute & 0x0F) == ((attribute >> 4) & 0x07)) return U' ';
    return pc::codepage_unicode[byte];
}

namespace {

std::string row_text(const pc::Screen& s, int row, bool trim) {
    std::string out;
    if (!s.text || row < 0 || row >= pc::kTextRows) return out;
    const uint8_t* cells = s.cells[row];
    int end = pc::kTextColumns;
    if (trim) {
        while (end > 0 && shown_character(cells[(end - 1) * 2], cells[(end - 1) * 2 + 1]) == U' ') --end;
    }
    for (int col = 0; col < end; ++col) append_utf8(out, shown_character(cells[col * 2], cells[col * 2 + 1]));
    return out;
}

}  // namespace

std::string text_row(const pc::Screen& s, int row) { return row_text(s, row, false); }

std::string trimmed_text_row(const pc::Screen& s, int row) { return row_text(s, row, true); }

std::string text_screen(const pc::Screen& s) {
    std::string out;
    if (!s.text) return out;
    for (int row = 0; row < pc::kTextRows; ++row) out += trimmed_text_row(s, row) + '\n';
    return out;
}

}  // namespace host
