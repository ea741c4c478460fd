// Graphics modes in real pixels, for terminals that show them: the picture scaled sharp to
// the text area (pixel_picture.h), sent whole as a sixel image or by the kitty graphics
// protocol, at the cell where its top left corner falls; black all round it.
#include <cstdio>

#include "host/terminal/kitty_encoder.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_state.h"

namespace host {
namespace {
constexpr int kImageId = 1;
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
        PixelLayout l = fit_pixels(s.width, s.height, COLS * cw, lines * ch);
        column = l.left / cw;
        row = l.top / ch;
        scale_indices(s.pixels, s.width, s.height, s.palette, l.width, l.height, t.scaled);
        t.pixel_layout = l;
    } else {
        // The terminal scales the picture to the cells given it.
        t.scaled.assign(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height);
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
