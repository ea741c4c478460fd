/*
 * Turns the cells of a text screen into strings. Each cell goes through shown_character, row_text
 * joins the results as UTF-8, and text_screen stacks the trimmed rows. ascii_character stands
 * apart from that path and maps one character at a time. No state is kept between calls.
 */
#include "host/screen_text.h"

#include "host/utf8.h"
#include "pc/model/font.h"

namespace host {

char32_t shown_character(uint8_t byte, uint8_t attribute) {
    // The background is masked to three bits, so attribute bit 7 plays no part: 0x77 and 0xF7 are
    // both hidden, while 0x08 compares 8 with 0 and is shown.
    if (byte == 0 || (attribute & 0x0F) == ((attribute >> 4) & 0x07)) return U' ';
    return pc::codepage_unicode[byte];
}

char ascii_character(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    switch (c) {
        case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C: case 0x254D:
            return '-';
        case 0x2550: case 0x2261: return '=';
        case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E: case 0x254F:
        case 0x2551: case 0x2195: case 0x21A8: return '|';
        case 0x2191: case 0x25B2: return '^';
        case 0x2193: case 0x25BC: return 'v';
        case 0x2190: case 0x25C4: case 0x00AB: case 0x2264: return '<';
        case 0x2192: case 0x25BA: case 0x00BB: case 0x2265: return '>';
        case 0x2194: return '-';
        case 0x25A0: case 0x25AC: return '#';
        case 0x00A0: return ' ';
        case 0x2022: case 0x2219: case 0x00B7: return '.';
        case 0x00B1: return '+';
        case 0x00F7: return '/';
        case 0x2248: return '~';
        case 0x00B0: return 'o';
        case 0x00B2: return '2';
        case 0x00A1: return '!';
        case 0x00BF: return '?';
        default: break;
    }
    // Must follow the switch, which has already taken the straight lines; what is left, such as
    // the corner U+2554, becomes '+'.
    if (c >= 0x2500 && c <= 0x257F) return '+';
    if (c >= 0x2580 && c <= 0x259F) return '#';
    // Letters with marks: the code page's Latin ones.
    static const struct {
        char32_t letter;
        char plain;
    } kLetters[] = {
        {U'Ç', 'C'}, {U'ü', 'u'}, {U'é', 'e'}, {U'â', 'a'}, {U'ä', 'a'}, {U'à', 'a'}, {U'ą', 'a'}, {U'ç', 'c'},
        {U'ê', 'e'}, {U'ë', 'e'}, {U'è', 'e'}, {U'ï', 'i'}, {U'î', 'i'}, {U'ć', 'c'}, {U'Ä', 'A'}, {U'Ą', 'A'},
        {U'Ę', 'E'}, {U'ę', 'e'}, {U'ł', 'l'}, {U'ô', 'o'}, {U'ö', 'o'}, {U'Ć', 'C'}, {U'û', 'u'}, {U'ù', 'u'},
        {U'Ś', 'S'}, {U'Ö', 'O'}, {U'Ü', 'U'}, {U'¢', 'c'}, {U'Ł', 'L'}, {U'¥', 'Y'}, {U'ś', 's'}, {U'ƒ', 'f'},
        {U'Ź', 'Z'}, {U'Ż', 'Z'}, {U'ó', 'o'}, {U'Ó', 'O'}, {U'ń', 'n'}, {U'Ń', 'N'}, {U'ź', 'z'}, {U'ż', 'z'},
        {U'ß', 's'}, {U'µ', 'u'},
    };
    // One character always gives one character, so columns stay aligned: 'ß' becomes a single 's'.
    for (const auto& l : kLetters) {
        if (l.letter == c) return l.plain;
    }
    return '?';
}

namespace {

std::string row_text(const pc::Screen& s, int row, bool trim) {
    std::string out;
    // A graphics screen or a row out of range gives an empty string before any cell is read.
    if (!s.text || row < 0 || row >= pc::kTextRows) return out;
    const uint8_t* cells = s.cells[row];
    // One past the last column kept. Trimming looks at shown characters, not bytes, so zero bytes
    // and hidden text at the end go too, and a blank row ends at 0.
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
    // A blank row still adds its line feed, so line positions match screen rows.
    for (int row = 0; row < pc::kTextRows; ++row) out += trimmed_text_row(s, row) + '\n';
    return out;
}

}  // namespace host
