// Graphics modes as block symbols, for terminals that show no pixels: in true colour, in the
// nearest of 256 colours, or in the nearest of 16 or 8, whatever the terminal offers. Text
// written over the picture is shown as text cells in its place. Only cells that changed are
// sent; ncurses is told to repaint everything when text mode comes back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/terminal/symbol_output.h"
#include "host/terminal/terminal_state.h"
#include "pc/model/font.h"

namespace host {
namespace {

uint32_t rgb_of(const pc::Screen& s, uint8_t index) {
    const uint8_t* c = s.palette[index];
    return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
}

const uint8_t* glyph_rows(const pc::Screen& s, uint8_t ch) {
    const int h = s.char_height;
    return h == 8 ? pc::font_8x8[ch] : h == 14 ? pc::font_8x14[ch] : pc::font_8x16[ch];
}

int glyph_height(const pc::Screen& s) { return s.char_height == 8 || s.char_height == 14 ? s.char_height : 16; }

// The colours of a character teletype output drew at text row `row`, column `col`: the
// colour most of the glyph's pixels have, over the colour most of the others have (as
// indices of the palette).
void text_colours(const pc::Screen& s, uint8_t ch, int row, int col, uint8_t* fg, uint8_t* bg) {
    const int h = glyph_height(s);
    const uint8_t* bits = glyph_rows(s, ch);
    uint16_t on[256] = {}, off[256] = {};
    for (int y = 0; y < h; ++y) {
        const int py = row * h + y;
        if (py >= s.height) break;
        for (int x = 0; x < 8; ++x) {
            const int px = col * 8 + x;
            if (px >= s.width) break;
            const uint8_t c = s.pixels[static_cast<size_t>(py) * static_cast<size_t>(s.width) + static_cast<size_t>(px)];
            ((bits[y] >> (7 - x)) & 1 ? on : off)[c]++;
        }
    }
    int best_on = 15, best_off = 0;
    for (int c = 0; c < 256; ++c) {
        if (on[c] > on[best_on]) best_on = c;
        if (off[c] > off[best_off]) best_off = c;
    }
    *fg = static_cast<uint8_t>(best_on);
    *bg = static_cast<uint8_t>(best_off);
}

// The screen's pixels with the glyphs of the text written over them painted in the colour
// around each glyph: the text is shown as text cells, and its pixels scaled into the picture
// would only show as blocks beside them.
void without_glyphs(const pc::Screen& s, std::vector<uint8_t>& out) {
    out.assign(s.pixels, s.pixels + static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    const int h = glyph_height(s);
    for (int r = 0; r < s.overlay_rows; ++r) {
        for (int c = 0; c < s.overlay_columns; ++c) {
            const uint8_t ch = s.overlay[r][c];
            if (ch == 0) continue;
            uint8_t fg, bg;
            text_colours(s, ch, r, c, &fg, &bg);
            const uint8_t* bits = glyph_rows(s, ch);
            for (int y = 0; y < h && r * h + y < s.height; ++y) {
                for (int x = 0; x < 8 && c * 8 + x < s.width; ++x) {
                    if ((bits[y] >> (7 - x)) & 1) out[static_cast<size_t>(r * h + y) * static_cast<size_t>(s.width) + static_cast<size_t>(c * 8 + x)] = bg;
                }
            }
        }
    }
}

// The text written over the picture into the cells it covers, on one grid: one character a
// cell, its rows one under the other from where its first row falls in the picture (moved up
// as far as the lowest row needs, the last rows kept where there are more than cells); its
// columns centred on the picture where the terminal is wide enough (a text of 80 columns in
// a picture of fewer cells; of a wider text, the columns that hold characters), else spread
// over the picture.
void put_overlay(const Terminal& t, const pc::Screen& s, const PictureLayout& l,
                 std::vector<SymbolCell>& cells) {
    const int rows = s.overlay_rows, columns = s.overlay_columns;
    if (rows <= 0 || columns <= 0 || l.rows <= 0 || l.columns <= 0) return;
    int highest = -1, lowest = -1, leftmost = columns, rightmost = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (s.overlay[r][c] == 0) continue;
            if (highest < 0) highest = r;
            lowest = r;
            leftmost = std::min(leftmost, c);
            rightmost = std::max(rightmost, c);
        }
    }
    if (highest < 0) return;
    // The grid centred on the picture, moved as little as keeps the text in the terminal.
    int left = l.left + (l.columns - columns) / 2;
    if (left + rightmost >= COLS) left = COLS - 1 - rightmost;
    if (left + leftmost < 0) left = -leftmost;
    const bool one_a_cell = rightmost - leftmost < COLS;
    const int spanned = lowest - highest + 1;
    const int top = spanned >= l.rows ? l.rows - spanned : std::min(highest * l.rows / rows, l.rows - spanned);
    const auto rgb = [&](uint8_t i) { return rgb_of(s, i); };
    for (int r = highest; r <= lowest; ++r) {
        const int y = top + (r - highest);
        if (y < 0 || y >= l.rows) continue;
        for (int c = 0; c < columns; ++c) {
            const uint8_t ch = s.overlay[r][c];
            if (ch == 0) continue;
            const int screen_x = one_a_cell ? left + c : l.left + c * l.columns / columns;
            const int x = screen_x - l.left;
            if (x < 0 || x >= l.columns) continue;  // beside the picture: see draw_symbols
            SymbolCell& cell = cells[static_cast<size_t>(y) * static_cast<size_t>(l.columns) + static_cast<size_t>(x)];
            cell.ch = t.utf8 ? static_cast<char32_t>(t.shown[ch]) : (ch >= 0x20 && ch < 0x7F ? ch : U'?');
            uint8_t fg, bg;
            text_colours(s, ch, r, c, &fg, &bg);
            cell.fg = rgb(fg);
            cell.bg = rgb(bg);
            if (cell.fg == cell.bg) cell.fg = cell.bg == 0xFFFFFF ? 0 : 0xFFFFFF;
        }
    }
}

}  // namespace

void draw_symbols(Terminal& t, const pc::Screen& s) {
    if (COLS < kLeastColumns || LINES < kLeastRows) {
        show_too_small(t);  // text written over the picture would not fit
        return;
    }
    PictureLayout layout = fit_picture(COLS, LINES);
    // The own rule: it keeps thin lines and the screen's own colours where libchafa blends
    // them, with Braille patterns for the cells of thin lines over a plain surface, which
    // keep such lines thin (bench/terminal measures them all). Braille needs UTF-8.
    if (!t.symbols) {
        t.symbols = std::make_unique<SymbolPicture>(t.utf8 ? SymbolSet::braille_lines : SymbolSet::half_blocks);
    }
    const uint8_t* pixels = s.pixels;
    if (s.overlay_rows > 0 && s.overlay_columns > 0) {
        without_glyphs(s, t.unglyphed);
        pixels = t.unglyphed.data();
    }
    t.symbols->convert(pixels, s.width, s.height, s.palette, layout, t.picture);
    // Text wider than the picture is shown over the whole width of the terminal.
    PictureLayout text_area = layout;
    if (s.overlay_columns > layout.columns && COLS > layout.columns) {
        std::vector<SymbolCell> wide(static_cast<size_t>(COLS) * static_cast<size_t>(layout.rows));
        for (int y = 0; y < layout.rows; ++y) {
            for (int x = 0; x < layout.columns; ++x) {
                wide[static_cast<size_t>(y) * static_cast<size_t>(COLS) + static_cast<size_t>(layout.left + x)] =
                    t.picture[static_cast<size_t>(y) * static_cast<size_t>(layout.columns) + static_cast<size_t>(x)];
            }
        }
        text_area.left = 0;
        text_area.columns = COLS;
        t.picture.swap(wide);
    }
    put_overlay(t, s, text_area, t.picture);
    layout = text_area;
    const bool full = t.full || t.showing != Showing::picture || layout.columns != t.layout.columns ||
                      layout.rows != t.layout.rows || layout.left != t.layout.left ||
                      layout.top != t.layout.top;
    const size_t cells = static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows);

    std::string& out = t.out;
    out.clear();
    char buf[32];
    if (full) {
        set_cursor(t, 0);
        doupdate();  // sends the cursor change before the picture
        if (t.showing == Showing::picture) clear_pixels(t);
        // Black all round the picture, as the border of a monitor.
        out += "\x1b[0m";
        if (t.depth != Depth::mono) append_colour(out, t.depth, true, colour_code(t.depth, 0));
        std::string blank(static_cast<size_t>(COLS), ' ');
        for (int row = 0; row < LINES; ++row) {
            std::snprintf(buf, sizeof buf, "\x1b[%d;1H", row + 1);
            out += buf;
            out += blank;
        }
        t.shown_picture.assign(cells, SymbolCell{U'\0', 1, 1});  // nothing shown yet
    }
    append_symbol_changes(t.picture, t.shown_picture, layout, t.depth, t.utf8, out);
    if (!out.empty()) {
        out += "\x1b[0m";
        write_all(t, out);
    }
    t.layout = layout;
    t.showing = Showing::picture;
    t.full = false;
}

}  // namespace host
