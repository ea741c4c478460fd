// The video BIOS, interrupt 10h: mode set, cursor, pixels and teletype output.
#include <algorithm>
#include <cstring>

#include "pc/bios.h"
#include "pc/model/display.h"
#include "pc/model/font.h"
#include "pc/model/machine.h"
#include "pc/model/planar_pixel.h"
#include "pc/model/video_modes.h"

namespace pc {
namespace {

bool is_graphics(const Machine& m) { return m.mode.memory != VideoMemory::text; }

// Pixel write as functions 0Ch does it: AL's bit 7 XORs the colour in modes under 256
// colours; the colour is cut to the mode's colours. Says whether a pixel was stored.
bool store_pixel(Machine& m, unsigned x, unsigned y, uint8_t al) {
    const VideoModeState& s = m.mode;
    if (x >= s.width || y >= s.height) return false;
    const bool xor_in = s.colors < 256 && (al & 0x80) != 0;
    const uint8_t color = s.colors < 256 ? static_cast<uint8_t>(al & (s.colors - 1)) : al;
    switch (s.memory) {
        case VideoMemory::planar: set_planar_pixel(m, x, y, s.width / 8u, color, xor_in); break;
        case VideoMemory::linear: store_video(m.linear[y * 320u + x], color); break;
        case VideoMemory::bios_only: {
            uint8_t& px = m.bios_pixels[static_cast<size_t>(y) * s.width + x];
            store_video(px, xor_in ? static_cast<uint8_t>(px ^ color) : color);
            break;
        }
        case VideoMemory::text: return false;
    }
    return true;
}

void write_pixel(Machine& m, unsigned x, unsigned y, uint8_t al) {
    if (store_pixel(m, x, y, al)) raise_generation(m);
}

// The pixels of a BIOS-only screen from `column` on in row `row`, all inside the screen.
void store_bios_only_stretch(Machine& m, unsigned column, unsigned row, const uint8_t* colors,
                             unsigned count) {
    const VideoModeState& s = m.mode;
    uint8_t* px = &m.bios_pixels[static_cast<size_t>(row) * s.width + column];
    if (s.colors >= 256) {
        for (unsigned i = 0; i < count; ++i) store_video(px[i], colors[i]);
        return;
    }
    const uint8_t cut = static_cast<uint8_t>(s.colors - 1);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t al = colors[i];
        const uint8_t color = al & cut;
        store_video(px[i], (al & 0x80) != 0 ? static_cast<uint8_t>(load_video(px[i]) ^ color) : color);
    }
}

uint8_t read_pixel(const Machine& m, unsigned x, unsigned y) {
    const VideoModeState& s = m.mode;
    if (x >= s.width || y >= s.height) return 0;
    switch (s.memory) {
        case VideoMemory::planar:
            return static_cast<uint8_t>(get_planar_pixel(m, x, y, s.width / 8u) & (s.colors - 1));
        case VideoMemory::linear: return m.linear[y * 320u + x];
        case VideoMemory::bios_only: return m.bios_pixels[static_cast<size_t>(y) * s.width + x];
        case VideoMemory::text: return 0;
    }
    return 0;
}

const uint8_t* glyph(const Machine& m, uint8_t c) {
    switch (m.mode.char_height) {
        case 8: return font_8x8[c];
        case 14: return font_8x14[c];
        default: return font_8x16[c];
    }
}

// Draws character `c` opaque into the character cell (column, row) of a graphics mode.
void draw_glyph(Machine& m, uint8_t c, unsigned column, unsigned row) {
    const int h = m.mode.char_height;
    const uint8_t fg = static_cast<uint8_t>(std::min<unsigned>(7, m.mode.colors - 1u));
    const uint8_t* g = glyph(m, c);
    const unsigned x0 = column * 8, y0 = row * static_cast<unsigned>(h);
    for (unsigned y = 0; y < static_cast<unsigned>(h); ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            write_pixel(m, x0 + x, y0 + y, (g[y] & (0x80u >> x)) ? fg : 0);
        }
    }
}

// Moves the character rows of the screen up by one and blanks the last.
void scroll_up(Machine& m) {
    const VideoModeState& s = m.mode;
    if (s.memory == VideoMemory::text) {
        constexpr int last = (kTextRows - 1) * kTextRowBytes;
        std::memmove(m.text_memory, m.text_memory + kTextRowBytes, last);
        for (int i = 0; i < kTextColumns; ++i) {
            m.text_memory[last + 2 * i] = 0x20;
            m.text_memory[last + 2 * i + 1] = 0x07;
        }
        raise_generation(m);
        return;
    }
    // Graphics: the pixel rows of the text rows, moved up one text row.
    const size_t h = s.char_height, used = h * s.text_rows;
    size_t row_bytes = 0;
    uint8_t* bases[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 1;
    switch (s.memory) {
        case VideoMemory::planar:
            row_bytes = s.width / 8u;
            for (int p = 0; p < 4; ++p) bases[p] = m.planes[p];
            count = 4;
            break;
        case VideoMemory::linear: row_bytes = 320; bases[0] = m.linear; break;
        case VideoMemory::bios_only: row_bytes = s.width; bases[0] = m.bios_pixels; break;
        case VideoMemory::text: return;
    }
    for (int p = 0; p < count; ++p) {
        std::memmove(bases[p], bases[p] + h * row_bytes, (used - h) * row_bytes);
        std::memset(bases[p] + (used - h) * row_bytes, 0, h * row_bytes);
    }
    std::memmove(m.graphics_text[0], m.graphics_text[1],
                 sizeof m.graphics_text[0] * (s.text_rows - 1u));
    std::memset(m.graphics_text[s.text_rows - 1], 0, sizeof m.graphics_text[0]);
    raise_generation(m);
}

void new_line(Machine& m) {
    if (m.cursor_row + 1 >= m.mode.text_rows) {
        scroll_up(m);
        m.cursor_row = static_cast<uint8_t>(m.mode.text_rows - 1);
    } else {
        m.cursor_row++;
    }
}

void teletype(Machine& m, uint8_t c) {
    const uint8_t columns = m.mode.text_columns, rows = m.mode.text_rows;
    // A cursor put outside the screen writes at the screen's edge.
    if (m.cursor_row >= rows) m.cursor_row = static_cast<uint8_t>(rows - 1);
    if (m.cursor_column >= columns) m.cursor_column = static_cast<uint8_t>(columns - 1);
    switch (c) {
        case 7: ring_bell(m); return;
        case 8:
            if (m.cursor_column > 0) m.cursor_column--;
            return;
        case 10: new_line(m); return;
        case 13: m.cursor_column = 0; return;
        default: break;
    }
    if (is_graphics(m)) {
        draw_glyph(m, c, m.cursor_column, m.cursor_row);
        m.graphics_text[m.cursor_row][m.cursor_column] = c;
    } else {
        m.text_memory[(m.cursor_row * kTextColumns + m.cursor_column) * 2] = c;
        raise_generation(m);
    }
    if (++m.cursor_column >= columns) {
        m.cursor_column = 0;
        new_line(m);
    }
}

void mode_set(Machine& m, Registers& r) {
    const VideoModeInfo* mode = find_video_mode(r.ax, r.bx);
    if (mode == nullptr) return;  // the adapter has no such mode: nothing changes
    set_video_mode(m, *mode, (r.al() & 0x80) == 0);  // AL bit 7: keep the memory
}

}  // namespace

void write_pixel_stretch(uint16_t column, uint16_t row, const uint8_t* colors, uint16_t count) {
    Machine& m = machine();
    const VideoModeState& s = m.mode;
    // Pixels past the right edge or below the screen are not stored; the column may wrap
    // round to 0 as CX does.
    if (m.mode.memory == VideoMemory::bios_only && row < s.height &&
        static_cast<unsigned>(column) + count <= s.width) {
        if (count == 0) return;
        store_bios_only_stretch(m, column, row, colors, count);
        raise_generation(m);
        return;
    }
    bool stored = false;
    for (uint16_t i = 0; i < count; ++i) {
        stored |= store_pixel(m, static_cast<uint16_t>(column + i), row, colors[i]);
    }
    if (stored) raise_generation(m);
}

void int10(Registers& r) {
    Machine& m = machine();
    // The pixel functions are the drawing programs' hot path: they store through store_video
    // without the lock; every other function changes what front ends read, with it.
    switch (r.ah()) {
        case 0x0C: write_pixel(m, r.cx, r.dx, r.al()); return;
        case 0x0D: r.set_al(read_pixel(m, r.cx, r.dx)); return;
        default: break;
    }
    MachineLock lock(m);
    switch (r.ah()) {
        case 0x00: mode_set(m, r); break;
        case 0x01:  // CH bit 5 hides the cursor: the stored start is then past any end
            m.cursor_start = r.ch() & 0x3F;
            m.cursor_end = r.cl() & 0x1F;
            raise_generation(m);
            break;
        case 0x02:
            if (r.bh() != 0) break;  // one display page
            m.cursor_row = r.dh();
            m.cursor_column = r.dl();
            raise_generation(m);
            break;
        case 0x03:
            r.dx = static_cast<uint16_t>((m.cursor_row << 8) | m.cursor_column);
            r.cx = static_cast<uint16_t>((m.cursor_start << 8) | m.cursor_end);
            break;
        case 0x0E: teletype(m, r.al()); break;
        case 0x0F:
            r.set_al(m.mode.number);
            r.set_ah(m.mode.text_columns);
            r.set_bh(0);
            break;
        default: break;
    }
}

}  // namespace pc
