/*
 * Compares a new symbol picture with the one last sent and writes only the differing cells,
 * recording each as shown once its bytes are appended. Cursor position and colours in force are
 * tracked within one call and start as unknown in the next, so other output may come between
 * calls. The caller keeps the shown cells and must empty them to force a full redraw, for instance
 * after the screen was cleared.
 */
#include "host/terminal/symbol_output.h"

#include <cstdio>

#include "host/utf8.h"

namespace host {
namespace {

// The weights add up to 10, so a grey is lit above level 64. Pure green gives 1530 and is lit,
// pure blue gives 255 and is dark.
bool lit(uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r * 3 + g * 6 + b > 10 * 64;
}

}  // namespace

void append_symbol_changes(const std::vector<SymbolCell>& now, std::vector<SymbolCell>& shown,
                           const PictureLayout& layout, Depth depth, bool utf8, std::string& out) {
    const size_t cells = static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows);
    if (now.size() < cells) return;
    // A new cell count discards what was shown; the NUL character stands for a cell not yet drawn.
    if (shown.size() != cells) shown.assign(cells, SymbolCell{U'\0', 1, 1});
    char buf[32];
    uint32_t fg = UINT32_MAX, bg = UINT32_MAX;  // colours in force: unknown
    int at_row = -1, at_col = -1;              // where the terminal's cursor stands
    for (int row = 0; row < layout.rows; ++row) {
        for (int col = 0; col < layout.columns; ++col) {
            size_t i = static_cast<size_t>(row) * static_cast<size_t>(layout.columns) + static_cast<size_t>(col);
            const SymbolCell& cell = now[i];
            if (cell == shown[i]) continue;
            int screen_row = layout.top + row, screen_col = layout.left + col;
            if (screen_row != at_row || screen_col != at_col) {
                std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", screen_row + 1, screen_col + 1);
                out += buf;
            }
            const bool half = cell.ch == U'\u2580';
            if (depth == Depth::mono) {
                if (half) {
                    bool top = lit(cell.fg), bottom = lit(cell.bg);
                    if (!utf8) out += top || bottom ? '#' : ' ';
                    else if (top && bottom) out += "\u2588";
                    else if (top) out += "\u2580";
                    else if (bottom) out += "\u2584";
                    else out += ' ';
                } else {
                    // Inverse video is switched off again at once, so it cannot spill into the
                    // next cell.
                    if (lit(cell.bg)) out += "\x1b[7m";
                    append_utf8(out, cell.ch);
                    if (lit(cell.bg)) out += "\x1b[27m";
                }
            } else if (!utf8 && half) {
                uint32_t b = colour_code(depth, cell.fg);
                if (b != bg) append_colour(out, depth, true, bg = b);
                out += ' ';
            } else {
                uint32_t f = colour_code(depth, cell.fg);
                uint32_t b = colour_code(depth, cell.bg);
                if (f != fg) append_colour(out, depth, false, fg = f);
                if (b != bg) append_colour(out, depth, true, bg = b);
                append_utf8(out, cell.ch);
            }
            at_row = screen_row;
            // Writing a character moves the cursor one column on, so a changed neighbour needs no
            // move; a new row does.
            at_col = screen_col + 1;
            shown[i] = cell;
        }
    }
}

}  // namespace host
