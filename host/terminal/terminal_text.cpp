// The text screen in character cells through ncurses, cell for cell: each byte as the Unicode
// character of the code page, the attribute as one of 16 x 8 colour pairs (bright foregrounds
// as bold where the terminal has only 8 colours; blink shown steady, as in the window), the
// cursor where the BIOS has it. ncurses sends only the cells that changed.
//
// A terminal of fewer than 25 rows shows as many of them as it has, the last ones hidden
// unless the cursor stands there (text_rows.h), with a mark at the edge where rows are
// hidden; one too small for that gets a short message instead until it is enlarged.
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "host/terminal/terminal_state.h"
#include "pc/model/font.h"

namespace host {
namespace {

using pc::kTextColumns;
using pc::kTextRows;

attr_t text_attributes(const Terminal& t, uint8_t attribute, short* pair) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    if (!t.colour) {
        *pair = 0;
        attr_t a = A_NORMAL;
        if (bg != 0) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
        return a;
    }
    if (t.pairs16) {
        *pair = static_cast<short>(1 + fg * 8 + bg);
        return A_NORMAL;
    }
    if ((fg & 7) == 0 && bg == 0) {
        // Pair 0 is the terminal's default colours, so black on black has no pair: grey on
        // black dimmed for dark grey, and (see put_cell) a blank for black.
        *pair = 7 * 8;
        return (fg & 8) ? A_DIM : A_NORMAL;
    }
    *pair = static_cast<short>((fg & 7) * 8 + bg);
    return (fg & 8) ? A_BOLD : A_NORMAL;
}

void put_cell(Terminal& t, int row, int col, uint8_t ch, uint8_t attribute) {
    bool blank = t.colour && !t.pairs16 && (attribute & 0x7F) == 0;  // black on black
    short pair = 0;
    attr_t a = text_attributes(t, attribute, &pair);
    cchar_t cell;
    if (t.line_drawing[ch] != nullptr && !blank) {
        wchar_t text[CCHARW_MAX];
        attr_t ignored_attr;
        short ignored_pair;
        getcchar(t.line_drawing[ch], text, &ignored_attr, &ignored_pair, nullptr);
        setcchar(&cell, text, a | (ignored_attr & A_ALTCHARSET), pair, nullptr);
    } else {
        wchar_t text[2] = {blank ? L' ' : t.shown[ch], L'\0'};
        setcchar(&cell, text, a, pair, nullptr);
    }
    mvwadd_wch(stdscr, row, col, &cell);
}

// The mark of rows hidden above (up) or below, in reverse video at the edge of the view: in
// the column beside the screen where there is one, else over the row's last cell.
void put_mark(Terminal& t, int row, bool up) {
    wchar_t text[2] = {t.utf8 ? (up ? L'\u25B2' : L'\u25BC') : (up ? L'^' : L'v'), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_REVERSE, 0, nullptr);
    const int right = t.text_left + kTextColumns;
    mvwadd_wch(stdscr, t.text_top + row, COLS > right ? right : right - 1, &cell);
}

// The terminal's line-drawing character for a code point the locale cannot show.
const cchar_t* line_drawing_for(uint32_t c) {
    switch (c) {
        case 0x2500: case 0x2550: return c == 0x2500 ? WACS_HLINE : WACS_D_HLINE;
        case 0x2502: case 0x2551: return c == 0x2502 ? WACS_VLINE : WACS_D_VLINE;
        case 0x250C: case 0x2552: case 0x2553: return WACS_ULCORNER;
        case 0x2510: case 0x2555: case 0x2556: return WACS_URCORNER;
        case 0x2514: case 0x2558: case 0x2559: return WACS_LLCORNER;
        case 0x2518: case 0x255B: case 0x255C: return WACS_LRCORNER;
        case 0x251C: case 0x255E: case 0x255F: return WACS_LTEE;
        case 0x2524: case 0x2561: case 0x2562: return WACS_RTEE;
        case 0x252C: case 0x2564: case 0x2565: return WACS_TTEE;
        case 0x2534: case 0x2567: case 0x2568: return WACS_BTEE;
        case 0x253C: case 0x256A: case 0x256B: return WACS_PLUS;
        case 0x2554: return WACS_D_ULCORNER;
        case 0x2557: return WACS_D_URCORNER;
        case 0x255A: return WACS_D_LLCORNER;
        case 0x255D: return WACS_D_LRCORNER;
        case 0x2560: return WACS_D_LTEE;
        case 0x2563: return WACS_D_RTEE;
        case 0x2566: return WACS_D_TTEE;
        case 0x2569: return WACS_D_BTEE;
        case 0x256C: return WACS_D_PLUS;
        case 0x2588: return WACS_BLOCK;
        case 0x2591: return WACS_BOARD;
        case 0x2592: case 0x2593: return WACS_CKBOARD;
        case 0x2191: case 0x25B2: return WACS_UARROW;
        case 0x2193: case 0x25BC: return WACS_DARROW;
        case 0x2190: case 0x25C4: return WACS_LARROW;
        case 0x2192: case 0x25BA: return WACS_RARROW;
        case 0x00B7: case 0x2219: return WACS_BULLET;
        case 0x00B0: return WACS_DEGREE;
        case 0x00B1: return WACS_PLMINUS;
        case 0x2264: return WACS_LEQUAL;
        case 0x2265: return WACS_GEQUAL;
        case 0x03C0: return WACS_PI;
        case 0x00A3: return WACS_STERLING;
        case 0x2666: return WACS_DIAMOND;
        default: return nullptr;
    }
}

}  // namespace

// How each byte is shown: in a UTF-8 locale as its character; otherwise as its character
// where the locale's character set has it, else by line drawing or as '?'.
void choose_glyphs(Terminal& t) {
    for (int b = 0; b < 256; ++b) {
        uint32_t c = pc::codepage_unicode[b];
        t.shown[b] = static_cast<wchar_t>(c);
        t.line_drawing[b] = nullptr;
        if (t.utf8 || c < 0x80) continue;
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<size_t>(-1)) continue;
        t.line_drawing[b] = line_drawing_for(c);
        t.shown[b] = L'?';
    }
}

void show_too_small(Terminal& t) {
    if (t.showing == Showing::too_small && !t.full && t.small_columns == COLS &&
        t.small_rows == LINES) {
        return;
    }
    if (t.showing == Showing::picture) {
        clear_pixels(t);
        clearok(curscr, TRUE);
    }
    t.showing = Showing::too_small;
    t.full = false;
    t.small_columns = COLS;
    t.small_rows = LINES;
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    char text[96];
    std::snprintf(text, sizeof text, "Please enlarge the terminal to %d x %d (it is %d x %d).",
                  kLeastColumns, kLeastRows, COLS, LINES);
    // Broken between words where the terminal is narrower than the message.
    int row = 0, col = 0;
    for (const char* word = text; *word != '\0';) {
        int length = 0;
        while (word[length] != '\0' && word[length] != ' ') ++length;
        if (col > 0 && col + 1 + length > COLS) {
            ++row;
            col = 0;
        } else if (col > 0) {
            ++col;
        }
        mvwaddnstr(stdscr, row, col, word, length);
        col += length;
        if (COLS > 0 && col > COLS) {  // a word wider than the terminal went on below
            row += (col - 1) / COLS;
            col = (col - 1) % COLS + 1;
        }
        word += length;
        while (*word == ' ') ++word;
    }
    set_cursor(t, 0);
    wnoutrefresh(stdscr);
    doupdate();
}

void draw_text(Terminal& t, const pc::Screen& s) {
    if (COLS < kLeastColumns || LINES < kLeastRows) {
        show_too_small(t);
        return;
    }
    const uint8_t* memory = &s.cells[0][0];
    const int lines = LINES < kTextRows ? LINES : kTextRows;
    const bool cursor_on = s.cursor.visible && s.cursor.column < kTextColumns && s.cursor.row < kTextRows;
    const int first = choose_first_row(lines, cursor_on ? s.cursor.row : -1);
    // A terminal larger than the screen shows it in the middle, as it shows pictures.
    const int left = (COLS - kTextColumns) / 2;
    const int top = (LINES - lines) / 2;
    const bool full = t.full || t.showing != Showing::text || first != t.first_row || left != t.text_left ||
                      top != t.text_top;
    t.text_left = left;
    t.text_top = top;
    if (full) {
        if (t.showing == Showing::picture) {
            clear_pixels(t);
            clearok(curscr, TRUE);
        }
        wattrset(stdscr, A_NORMAL);
        werase(stdscr);
    }
    for (int y = 0; y < lines; ++y) {
        const int row = first + y;
        for (int col = 0; col < kTextColumns; ++col) {
            int i = (row * kTextColumns + col) * 2;
            if (!full && memory[i] == t.cells[i] && memory[i + 1] == t.cells[i + 1]) continue;
            put_cell(t, top + y, left + col, memory[i], memory[i + 1]);
        }
    }
    if (first > 0) put_mark(t, 0, true);
    if (first + lines < kTextRows) put_mark(t, lines - 1, false);
    std::memcpy(t.cells, memory, kTextBytes);
    t.first_row = first;
    if (cursor_on) wmove(stdscr, top + s.cursor.row - first, left + s.cursor.column);
    set_cursor(t, cursor_on ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
    t.showing = Showing::text;
    t.full = false;
}

}  // namespace host
