// The graphics library on mode 12h: 640 x 480 pixels in four bit planes at A000h, 80 bytes
// a row, the leftmost pixel of each byte in bit 7, bit n of a pixel's colour in plane n.
// Pixels are written straight into the machine's planes.
#include "pc/graph.h"

#include <cstdlib>
#include <cstring>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/model/font.h"
#include "pc/model/machine.h"
#include "pc/model/planar_pixel.h"
#include "pc/registers.h"

namespace pc {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBytesPerRow = kWidth / 8;
constexpr uint8_t kGraphicsMode = 0x12;
constexpr uint16_t kDefaultTextMode = 0x0003;
constexpr int kNotDetected = -2;

struct GraphState {
    bool initialised = false;
    uint8_t color = 15;
    int active_page = 0;
    int visual_page = 0;
    uint16_t previous_mode = kDefaultTextMode;  // AX of the mode set that close restores
};

GraphState state;

// A drawing operation without an open screen ends the program.
void require_open() {
    if (state.initialised) return;
    dos_printf("Graphics error: graphics not initialized\n");
    dos_exit(1);
}

void set_mode(uint16_t ax) {
    Registers r;
    r.ax = ax;
    int10(r);
}

// Sets one pixel inside the screen; the caller holds the machine's lock.
void plot(Machine& m, int x, int y, uint8_t color) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    set_planar_pixel(m, static_cast<unsigned>(x), static_cast<unsigned>(y), kBytesPerRow, color);
}

// The range of steps i in [0, n] for which start + step * i lies in [0, size).
bool steps_inside(int32_t start, int32_t step, int32_t n, int32_t size, int32_t& first,
                  int32_t& last) {
    if (step > 0) {
        first = -start;
        last = size - 1 - start;
    } else {
        first = start - (size - 1);
        last = start;
    }
    if (first < 0) first = 0;
    if (last > n) last = n;
    return first <= last;
}

}  // namespace

int graph_open() {
    Machine& m = machine();
    bool present;
    uint16_t previous;
    {
        MachineLock lock(m);
        present = m.adapter_present != 0;
        previous = m.mode.memory == VideoMemory::text ? m.mode.ax : kDefaultTextMode;
    }
    state.initialised = false;
    if (!present) return kNotDetected;
    set_mode(kGraphicsMode);
    {
        MachineLock lock(m);
        if (m.mode.number != kGraphicsMode || m.mode.memory != VideoMemory::planar)
            return kNotDetected;
    }
    state.initialised = true;
    state.previous_mode = previous;
    state.color = 15;
    state.active_page = 0;
    state.visual_page = 0;
    return 0;
}

void graph_set_active_page(int page) { state.active_page = page; }

void graph_set_visual_page(int page) { state.visual_page = page; }

void graph_set_color(uint8_t color) { state.color = static_cast<uint8_t>(color & 0x0F); }

void graph_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    require_open();
    // Each pixel is the point of the ideal line at a whole step of the longer axis, the
    // other coordinate rounded; only the steps whose longer-axis coordinate lies on the
    // screen are visited, so far-off ends cost nothing.
    int32_t dx = static_cast<int32_t>(x2) - x1;
    int32_t dy = static_cast<int32_t>(y2) - y1;
    int32_t sx = dx < 0 ? -1 : 1;
    int32_t sy = dy < 0 ? -1 : 1;
    int32_t adx = std::abs(dx);
    int32_t ady = std::abs(dy);
    bool x_major = adx >= ady;
    int32_t n = x_major ? adx : ady;
    int32_t minor = x_major ? ady : adx;
    int32_t first = 0;
    int32_t last = 0;
    bool inside = x_major ? steps_inside(x1, sx, n, kWidth, first, last)
                          : steps_inside(y1, sy, n, kHeight, first, last);
    if (!inside) return;

    Machine& m = machine();
    MachineLock lock(m);
    for (int32_t i = first; i <= last; ++i) {
        int64_t along = n == 0 ? 0 : (2 * static_cast<int64_t>(i) * minor + n) / (2 * n);
        int32_t x, y;
        if (x_major) {
            x = x1 + sx * i;
            y = y1 + sy * static_cast<int32_t>(along);
        } else {
            y = y1 + sy * i;
            x = x1 + sx * static_cast<int32_t>(along);
        }
        plot(m, x, y, state.color);
    }
    raise_generation(m);
}

void graph_text(int16_t x, int16_t y, const char* text) {
    require_open();
    Machine& m = machine();
    MachineLock lock(m);
    int32_t left = x;
    for (const char* p = text; *p != '\0'; ++p, left += 8) {
        const uint8_t* glyph = font_8x8[static_cast<uint8_t>(*p)];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (glyph[row] & (0x80 >> col)) plot(m, left + col, y + row, state.color);
            }
        }
    }
    raise_generation(m);
}

void graph_clear() {
    require_open();
    Machine& m = machine();
    MachineLock lock(m);
    for (int plane = 0; plane < 4; ++plane)
        std::memset(m.planes[plane], 0, static_cast<size_t>(kBytesPerRow) * kHeight);
    raise_generation(m);
}

void graph_close() {
    if (!state.initialised) return;
    state.initialised = false;
    set_mode(state.previous_mode);
}

}  // namespace pc
