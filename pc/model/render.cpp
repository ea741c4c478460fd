// Turns a screen snapshot into pixels.
#include "pc/model/render.h"

#include <algorithm>
#include <cstring>

#include "pc/model/font.h"

namespace pc {
namespace {

void text_rows(const Screen& s, uint32_t* out, int first_row, int last_row, bool cursor_on) {
    constexpr int width = kTextColumns * kCellWidth;
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = (uint32_t{s.palette[i][0]} << 16) | (uint32_t{s.palette[i][1]} << 8) | s.palette[i][2];
    }
    const ScreenCursor& c = s.cursor;
    // A cursor placed outside the 80 x 25 cells is not drawn, even when it is marked visible.
    const bool cursor = cursor_on && c.visible && c.column < kTextColumns && c.row < kTextRows;
    for (int y = first_row; y < last_row; ++y) {
        const int row = y / kCellHeight, line = y % kCellHeight;
        uint32_t* p = out + static_cast<size_t>(y) * width;
        for (int col = 0; col < kTextColumns; ++col, p += kCellWidth) {
            const uint8_t ch = s.cells[row][col * 2];
            const uint8_t attr = s.cells[row][col * 2 + 1];
            const uint32_t fg = colours[attr & 0x0F];
            // The mask drops bit 7: attribute 0x9E gives colour 14 on background 1, not 9.
            const uint32_t bg = colours[(attr >> 4) & 0x07];
            uint8_t bits = font_8x16[ch][line];
            // A shape whose first line lies below its last matches no line, so no cursor appears.
            if (cursor && row == c.row && col == c.column && line >= c.first_line &&
                line <= c.last_line) {
                bits = 0xFF;
            }
            for (int x = 0; x < kCellWidth; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
        }
    }
}

void graphics_rows(const Screen& s, uint32_t* out, int first_row, int last_row) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = (uint32_t{s.palette[i][0]} << 16) | (uint32_t{s.palette[i][1]} << 8) | s.palette[i][2];
    }
    // Rows lie one after another without padding, so a range of rows is a single run: at width
    // 320, rows 10 and 11 are pixels 3200 to 3839.
    const size_t begin = static_cast<size_t>(first_row) * static_cast<size_t>(s.width);
    const size_t end = static_cast<size_t>(last_row) * static_cast<size_t>(s.width);
    for (size_t i = begin; i < end; ++i) out[i] = colours[s.pixels[i]];
}

// Text mode as colour indices: the attribute's low nibble where the glyph (or the cursor) has
// a dot, bits 4-6 elsewhere.
void text_indices(const Screen& s, uint8_t* out, bool cursor_on) {
    // The cell, cursor and attribute steps must stay the same as in text_rows, or the indices no
    // longer name the colours that render_rgb draws.
    constexpr int width = kTextColumns * kCellWidth;
    const ScreenCursor& c = s.cursor;
    const bool cursor = cursor_on && c.visible && c.column < kTextColumns && c.row < kTextRows;
    for (int y = 0; y < kTextRows * kCellHeight; ++y) {
        const int row = y / kCellHeight, line = y % kCellHeight;
        uint8_t* p = out + static_cast<size_t>(y) * width;
        for (int col = 0; col < kTextColumns; ++col, p += kCellWidth) {
            const uint8_t ch = s.cells[row][col * 2];
            const uint8_t attr = s.cells[row][col * 2 + 1];
            const uint8_t fg = attr & 0x0F;
            const uint8_t bg = (attr >> 4) & 0x07;
            uint8_t bits = font_8x16[ch][line];
            if (cursor && row == c.row && col == c.column && line >= c.first_line &&
                line <= c.last_line) {
                bits = 0xFF;
            }
            for (int x = 0; x < kCellWidth; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
        }
    }
}

}  // namespace

void render_indices(const Screen& s, uint8_t* out, bool cursor_on) {
    if (s.text) {
        text_indices(s, out, cursor_on);
    } else if (s.width > 0 && s.height > 0) {
        // Graphics pixels are palette indices already. With an empty screen nothing is written and
        // `out` keeps what it held.
        std::memcpy(out, s.pixels, static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    }
}

void render_rgb_rows(const Screen& s, uint32_t* out, int first_row, int last_row, bool cursor_on) {
    // The start is clamped first because it is the lower bound for the end: a reversed range such
    // as 300 to 100 becomes 300 to 300 and draws nothing. In text mode this clamp is also what
    // keeps the row inside `cells`, so s.height must not exceed 400 there.
    first_row = std::clamp(first_row, 0, s.height);
    last_row = std::clamp(last_row, first_row, s.height);
    if (s.text) {
        text_rows(s, out, first_row, last_row, cursor_on);
    } else {
        graphics_rows(s, out, first_row, last_row);
    }
}

void render_rgb(const Screen& s, uint32_t* out, bool cursor_on) {
    render_rgb_rows(s, out, 0, s.height, cursor_on);
}

}  // namespace pc
