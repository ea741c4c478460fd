// Turns the machine's video memory into pixels, as the monitor would show them.
//
// Text mode 03h: 80 x 25 cells of the 8 x 16 font, 640 x 400. The attribute's low nibble is
// the foreground, bits 4-6 the background; bit 7 (blink) is shown steady, so a screen looks
// the same in every frame and every screenshot. The cursor is drawn in the cell's foreground
// colour over the lines of its shape.
//
// Graphics modes: planar memory is read through the four planes (plane p holds bit p of the
// colour, 8 pixels a byte, bit 7 leftmost, byte offsets running on from row to row and
// wrapping at 64 KiB as the adapter's window does); mode 13h is one byte a pixel in the linear
// screen; the BIOS-drawn modes are one byte a pixel in the framebuffer, `width` bytes a row.
// Colours go through the mode's palette. In modes of 2, 4 or 16 colours only the low bits
// count, so a 2-colour planar mode shows plane 0: the colour indices are those bits, the
// colour that the BIOS reads back for the pixel.
//
// The machine may be changed by a program while a frame is converted: the mode is copied once
// and every address is bounded, so a half-drawn or half-switched screen is still read safely.
#include "render.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "font.h"

namespace pc {
namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// For a byte of one plane, the eight pixels it touches: 1 where the bit is set, leftmost
// pixel (bit 7) first.
struct PlaneExpansion {
    std::array<std::array<uint8_t, 8>, 256> bytes{};
    constexpr PlaneExpansion() {
        for (int v = 0; v < 256; ++v) {
            for (int i = 0; i < 8; ++i) bytes[v][i] = static_cast<uint8_t>((v >> (7 - i)) & 1);
        }
    }
};
constexpr PlaneExpansion kExpansion;

uint64_t expand(uint8_t plane_byte) {
    uint64_t v;
    std::memcpy(&v, kExpansion.bytes[plane_byte].data(), sizeof v);
    return v;
}

// The 16 colours of the colour text screen: bit 0 blue, 1 green, 2 red at two thirds of full
// strength, bit 3 adds a third to all three; colour 6 has half its green (brown).
constexpr uint32_t text_colour(int i) {
    uint32_t hi = (i & 8) ? 0x55 : 0;
    uint32_t r = ((i & 4) ? 0xAA : 0) + hi;
    uint32_t g = ((i & 2) ? 0xAA : 0) + hi;
    uint32_t b = ((i & 1) ? 0xAA : 0) + hi;
    if (i == 6) g = 0x55;
    return (r << 16) | (g << 8) | b;
}

struct TextColours {
    std::array<uint32_t, 16> rgb{};
    constexpr TextColours() {
        for (int i = 0; i < 16; ++i) rgb[i] = text_colour(i);
    }
};
constexpr TextColours kTextColours;

// The mode as it stands, with its size bounded to what the renderer can hold.
struct Frame {
    VideoMemory memory;
    int width;
    int height;
    int colors;
};

Frame current_frame(const Machine& m) {
    Frame f{m.mode.memory, m.mode.width, m.mode.height, m.mode.colors};
    f.width = std::clamp(f.width, 0, kMaxRenderWidth);
    f.height = std::clamp(f.height, 0, kMaxRenderHeight);
    return f;
}

void planar_indices(const Machine& m, const Frame& f, uint8_t* out) {
    if (f.width % 8 == 0) {
        // Rows start on byte boundaries: eight pixels at a time from the four planes.
        size_t bytes = static_cast<size_t>(f.width) * f.height / 8;
        for (size_t i = 0; i < bytes; ++i) {
            size_t a = i & (kPlaneSize - 1);
            uint64_t v = expand(m.planes[0][a]) | (expand(m.planes[1][a]) << 1) |
                         (expand(m.planes[2][a]) << 2) | (expand(m.planes[3][a]) << 3);
            std::memcpy(out + i * 8, &v, sizeof v);
        }
        return;
    }
    uint32_t n = static_cast<uint32_t>(f.width) * static_cast<uint32_t>(f.height);
    for (uint32_t i = 0; i < n; ++i) {
        size_t a = (i / 8) & (kPlaneSize - 1);
        int bit = 7 - static_cast<int>(i % 8);
        out[i] = static_cast<uint8_t>(((m.planes[0][a] >> bit) & 1) |
                                      (((m.planes[1][a] >> bit) & 1) << 1) |
                                      (((m.planes[2][a] >> bit) & 1) << 2) |
                                      (((m.planes[3][a] >> bit) & 1) << 3));
    }
}

void linear_indices(const Machine& m, const Frame& f, uint8_t* out) {
    size_t n = static_cast<size_t>(f.width) * f.height;
    if (n <= kPlaneSize) {
        std::memcpy(out, m.linear, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = m.linear[i & (kPlaneSize - 1)];
}

void framebuffer_indices(const Machine& m, const Frame& f, uint8_t* out) {
    // The bounded size always fits the framebuffer (1024 x 768 at most).
    std::memcpy(out, m.framebuffer, static_cast<size_t>(f.width) * f.height);
}

// The mask of the colour bits a mode shows: 2, 4 and 16 colours use the low bits only.
uint8_t colour_mask(int colors) {
    switch (colors) {
        case 2: return 0x01;
        case 4: return 0x03;
        case 16: return 0x0F;
        default: return 0xFF;
    }
}

bool graphics_indices(const Machine& m, const Frame& f, uint8_t* out) {
    switch (f.memory) {
        case VideoMemory::planar: {
            planar_indices(m, f, out);
            // A 2-colour planar mode shows plane 0 only.
            uint8_t mask = colour_mask(f.colors);
            if (mask != 0x0F && mask != 0xFF) {
                size_t n = static_cast<size_t>(f.width) * f.height;
                for (size_t i = 0; i < n; ++i) out[i] &= mask;
            }
            return true;
        }
        case VideoMemory::linear: linear_indices(m, f, out); return true;
        case VideoMemory::framebuffer: framebuffer_indices(m, f, out); return true;
        case VideoMemory::text: break;
    }
    return false;
}

// Scan lines of the 16-line cell that the cursor covers, or false when it is hidden. A shape
// within lines 0-7 is in the terms of an 8-line cell (the BIOS's 06h/07h) and is stretched
// to 16 lines; larger values name lines of the 16-line cell. Start bit 5 also hides it.
bool cursor_lines(const Machine& m, int* first, int* last) {
    int start = m.cursor_start;
    int end = m.cursor_end;
    if (start & 0x20) return false;
    start &= 0x1F;
    end &= 0x1F;
    if (start > end) return false;
    if (end < 8) {
        start = start * 2;
        end = end * 2 + 1;
    }
    if (start >= kCellHeight) return false;
    *first = start;
    *last = std::min(end, kCellHeight - 1);
    return true;
}

void render_text(const Machine& m, uint32_t* out, bool cursor_on) {
    constexpr int width = kTextColumns * kCellWidth;
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextColumns; ++col) {
            size_t cell = (static_cast<size_t>(row) * kTextColumns + col) * 2;
            uint8_t ch = m.text_memory[cell];
            uint8_t attr = m.text_memory[cell + 1];
            uint32_t fg = kTextColours.rgb[attr & 0x0F];
            uint32_t bg = kTextColours.rgb[(attr >> 4) & 0x07];
            const uint8_t* glyph = font_8x16[ch];
            uint32_t* p = out + static_cast<size_t>(row) * kCellHeight * width + col * kCellWidth;
            for (int y = 0; y < kCellHeight; ++y, p += width) {
                uint8_t bits = glyph[y];
                for (int x = 0; x < kCellWidth; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
    int first = 0, last = 0;
    if (!cursor_on || !cursor_lines(m, &first, &last)) return;
    int col = m.cursor_column;
    int row = m.cursor_row;
    if (col >= kTextColumns || row >= kTextRows) return;
    uint8_t attr = m.text_memory[(static_cast<size_t>(row) * kTextColumns + col) * 2 + 1];
    uint32_t fg = kTextColours.rgb[attr & 0x0F];
    for (int y = first; y <= last; ++y) {
        uint32_t* p = out + (static_cast<size_t>(row) * kCellHeight + y) * width + col * kCellWidth;
        for (int x = 0; x < kCellWidth; ++x) p[x] = fg;
    }
}

}  // namespace

bool render_indices(const Machine& m, uint8_t* out) {
    return graphics_indices(m, current_frame(m), out);
}

void render_rgb(const Machine& m, uint32_t* out, int* width, int* height, bool cursor_on) {
    Frame f = current_frame(m);
    if (f.memory == VideoMemory::text) {
        render_text(m, out, cursor_on);
        *width = kTextColumns * kCellWidth;
        *height = kTextRows * kCellHeight;
        return;
    }
    *width = f.width;
    *height = f.height;
    // The indices are converted in place: each index is read before its pixel is written,
    // and an index byte never lies past the pixel that takes its place.
    size_t n = static_cast<size_t>(f.width) * f.height;
    uint8_t* indices = reinterpret_cast<uint8_t*>(out) + n * 3;
    if (!graphics_indices(m, f, indices)) {
        std::fill(out, out + n, 0u);  // a mode this renderer does not know shows black
        return;
    }
    uint32_t colours[256];
    uint8_t mask = colour_mask(f.colors);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = m.palette[i & mask];
        colours[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    }
    for (size_t i = 0; i < n; ++i) out[i] = colours[indices[i]];
}

}  // namespace pc
