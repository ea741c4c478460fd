// Graphics modes in real pixels, for terminals that show them: the picture scaled sharp to
// the text area (pixel_picture.h), sent whole as a sixel image or by the kitty graphics
// protocol, at the cell where its top left corner falls; black all round it. Where a picture
// takes another place than the one before (a change of mode or of PC_SCALE's size), the cells
// the one before covered and the new one does not are erased, so nothing of it stays.
#include <algorithm>
#include <cstdio>

#include "host/terminal/kitty_encoder.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_state.h"

namespace host {
namespace {
constexpr int kImageId = 1;

// Erases the cells of `before` (a picture's place in pixels of the text area) that `now`
// does not cover whole: the terminal takes sixel pixels away with the cells erased.
void erase_uncovered(const PixelLayout& before, const PixelLayout& now, int cw, int ch,
                     std::string& out) {
    if (before.width <= 0 || before.height <= 0) return;
    if (before.left == now.left && before.top == now.top && before.width == now.width &&
        before.height == now.height) {
        return;  // the same place: the new picture paints every pixel of it
    }
    const int c0 = before.left / cw, c1 = std::min(COLS, (before.left + before.width + cw - 1) / cw);
    const int r0 = before.top / ch, r1 = std::min(LINES, (before.top + before.height + ch - 1) / ch);
    // Cells wholly inside the new picture, which it paints over.
    const int in_c0 = (now.left + cw - 1) / cw, in_c1 = (now.left + now.width) / cw;
    const int in_r0 = (now.top + ch - 1) / ch, in_r1 = (now.top + now.height) / ch;
    char buf[48];
    out += "\x1b[0m\x1b[40m";
    for (int r = r0; r < r1; ++r) {
        const bool covered_row = now.width > 0 && r >= in_r0 && r < in_r1;
        auto erase = [&](int from, int to) {
            if (to <= from) return;
            std::snprintf(buf, sizeof buf, "\x1b[%d;%dH\x1b[%dX", r + 1, from + 1, to - from);
            out += buf;
        };
        if (!covered_row) {
            erase(c0, c1);
        } else {
            erase(c0, std::min(c1, in_c0));
            erase(std::max(c0, in_c1), c1);
        }
    }
}

}  // namespace

void draw_pixels(Terminal& t, const pc::Screen& s) {
    const int cw = t.cell_width, ch = t.cell_height;
    // A sixel picture leaves the last row free: an image that reached it would scroll the screen.
    const int lines = t.pictures == Pictures::sixel && LINES > 1 ? LINES - 1 : LINES;
    if (cw > 0 && ch > 0 && fit_pixels(s.width, s.height, COLS * cw, lines * ch).width <= 0) {
        draw_symbols(t, s);  // no room for pixels at all
        return;
    }
    const bool full = t.full || t.showing != Showing::picture || t.pixel_columns != COLS ||
                      t.pixel_rows != LINES;
    std::string& out = t.out;
    out.clear();
    if (full) {
        set_cursor(t, 0);
        doupdate();
        clear_pixels(t);
        // Clearing the screen also takes a terminal's earlier sixel images away.
        out += "\x1b[0m\x1b[40m\x1b[2J";
    }
    int column = 0, row = 0;
    if (cw > 0 && ch > 0) {
        // Within the largest image the terminal shows, in the middle of the text area.
        int area_w = COLS * cw, area_h = lines * ch;
        if (t.pictures == Pictures::sixel && t.sixel_width > 0 && t.sixel_height > 0) {
            area_w = std::min(area_w, t.sixel_width);
            area_h = std::min(area_h, t.sixel_height);
        }
        PixelLayout l = fit_pixels(s.width, s.height, area_w, area_h, t.scale);
        l.left += (COLS * cw - area_w) / 2;
        l.top += (lines * ch - area_h) / 2;
        column = l.left / cw;
        row = l.top / ch;
        // The picture starts at its cell's corner.
        l.left = column * cw;
        l.top = row * ch;
        if (!full && t.pictures == Pictures::sixel) erase_uncovered(t.pixel_layout, l, cw, ch, out);
        scale_indices(s.pixels, s.width, s.height, s.palette, l.width, l.height, t.scaled);
        t.pixel_layout = l;
    } else {
        // The terminal scales the picture to the cells given it.
        t.scaled.assign(s.pixels, s.pixels + static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
        t.pixel_layout = PixelLayout{0, 0, s.width, s.height};
        t.layout = fit_picture(COLS, LINES);
        column = t.layout.left;
        row = t.layout.top;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1);
    out += buf;
    const PixelLayout& l = t.pixel_layout;
    if (t.pictures == Pictures::sixel) {
        limit_colours(t.scaled, s.palette, t.colour_registers);
        encode_sixel(t.scaled.data(), l.width, l.height, s.palette, out);
    } else {
        t.rgb.resize(t.scaled.size());
        for (size_t i = 0; i < t.scaled.size(); ++i) {
            const uint8_t* c = s.palette[t.scaled[i]];
            t.rgb[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
        }
        const bool scaled_here = cw > 0 && ch > 0;
        encode_kitty(t.rgb.data(), l.width, l.height, kImageId, out,
                     scaled_here ? 0 : t.layout.columns, scaled_here ? 0 : t.layout.rows);
    }
    write_all(t, out);
    t.pixel_columns = COLS;
    t.pixel_rows = LINES;
    t.showing = Showing::picture;
    t.full = false;
}

void clear_pixels(Terminal& t) {
    if (t.pictures == Pictures::kitty) write_all(t, kitty_delete(kImageId));
}

}  // namespace host
