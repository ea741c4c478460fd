// The adapter's modes, their default palettes and the state a mode set leaves.
#include "pc/model/video_modes.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace pc {
namespace {

using VM = VideoMemory;

// Mode 03h, the standard CGA/EGA/MCGA/VGA graphics modes, and the vendor modes of our
// adapter (function 00h with the mode number, or AX = 0070h with BX selecting the mode).
constexpr VideoModeInfo kModes[] = {
    {0x0003, 0, VM::text, 640, 400, 16},
    {0x0002, 0, VM::text, 640, 400, 16},
    {0x0004, 0, VM::bios_only, 320, 200, 4},
    {0x0005, 0, VM::bios_only, 320, 200, 4},
    {0x0006, 0, VM::bios_only, 640, 200, 2},
    {0x000D, 0, VM::planar, 320, 200, 16},
    {0x000E, 0, VM::planar, 640, 200, 16},
    {0x000F, 0, VM::planar, 640, 350, 2},
    {0x0010, 0, VM::planar, 640, 350, 16},
    {0x0011, 0, VM::planar, 640, 480, 2},
    {0x0012, 0, VM::planar, 640, 480, 16},
    {0x0013, 0, VM::linear, 320, 200, 256},
    {0x0051, 0, VM::bios_only, 640, 480, 16},
    {0x0052, 0, VM::bios_only, 800, 560, 16},
    {0x0070, 0x02, VM::planar, 800, 600, 16},
    {0x0070, 0x13, VM::bios_only, 512, 480, 256},
    {0x0070, 0x15, VM::bios_only, 640, 350, 256},
    {0x005E, 0, VM::bios_only, 640, 400, 256},
    {0x005F, 0, VM::bios_only, 640, 480, 256},
    {0x0058, 0, VM::bios_only, 800, 600, 16},
    {0x0050, 0, VM::bios_only, 640, 480, 16},
    {0x002D, 0, VM::bios_only, 640, 350, 256},
    {0x002E, 0, VM::bios_only, 640, 480, 256},
    {0x0027, 0, VM::bios_only, 720, 512, 16},
    {0x002F, 0, VM::bios_only, 720, 512, 256},
    {0x0029, 0, VM::bios_only, 800, 600, 16},
    {0x0030, 0, VM::bios_only, 800, 600, 256},
    {0x0036, 0, VM::bios_only, 960, 720, 16},
    {0x0037, 0, VM::bios_only, 1024, 768, 16},
    {0x0041, 0, VM::bios_only, 640, 200, 16},
    {0x0048, 0, VM::bios_only, 640, 400, 2},
    {0x0042, 0, VM::bios_only, 640, 400, 16},
};

void set_rgb(uint8_t out[3], int r, int g, int b) {
    out[0] = static_cast<uint8_t>(r);
    out[1] = static_cast<uint8_t>(g);
    out[2] = static_cast<uint8_t>(b);
}

// One of the 16 RGBI colours, those of the text screen.
void ega_color(int i, uint8_t out[3]) {
    const uint32_t rgb = text_colour(i);
    set_rgb(out, static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
            static_cast<int>(rgb & 0xFF));
}

// The VGA's 6-bit DAC levels scaled to 0..255.
int dac_to_8bit(double level) {
    int v = static_cast<int>(std::lround(level));
    return (v << 2) | (v >> 4);
}

// The 256-colour default: the 16 RGBI colours, a ramp of 16 greys, then nine wheels of 24
// hues (three intensities, each at three saturations), then eight blacks.
void vga256(uint8_t out[256][3]) {
    for (int i = 0; i < 16; ++i) ega_color(i, out[i]);
    // A ramp of greys from black to white.
    for (int i = 0; i < 16; ++i) {
        int v = dac_to_8bit(i == 0 ? 0.0 : 5.0 + 58.0 * (i - 1) / 14.0);
        set_rgb(out[16 + i], v, v, v);
    }
    const double intensity[3] = {63.0, 28.0, 16.0};
    const double saturation_floor[3] = {0.0, 0.49, 0.71};  // the lowest component, of the max
    int index = 32;
    for (double top : intensity) {
        for (double floor_share : saturation_floor) {
            double lo = top * floor_share;
            // Five levels from the lowest to the highest component.
            double level[5];
            for (int k = 0; k < 5; ++k) level[k] = lo + (top - lo) * k / 4.0;
            // Around the wheel from blue: red rises, blue falls, green rises, red falls,
            // blue rises, green falls; four steps each.
            for (int h = 0; h < 24; ++h) {
                int seg = h / 4, k = h % 4;
                double r = 0, g = 0, b = 0;
                switch (seg) {
                    case 0: r = level[k]; g = level[0]; b = level[4]; break;
                    case 1: r = level[4]; g = level[0]; b = level[4 - k]; break;
                    case 2: r = level[4]; g = level[k]; b = level[0]; break;
                    case 3: r = level[4 - k]; g = level[4]; b = level[0]; break;
                    case 4: r = level[0]; g = level[4]; b = level[k]; break;
                    default: r = level[0]; g = level[4 - k]; b = level[4]; break;
                }
                set_rgb(out[index++], dac_to_8bit(r), dac_to_8bit(g), dac_to_8bit(b));
            }
        }
    }
    for (; index < 256; ++index) set_rgb(out[index], 0, 0, 0);
}

}  // namespace

void default_palette(uint16_t colors, uint8_t mode_number, uint8_t out[256][3]) {
    if (colors == 256) {
        vga256(out);
        return;
    }
    uint8_t base[16][3];
    int n = colors == 2 ? 2 : colors == 4 ? 4 : 16;
    if (n == 2) {
        set_rgb(base[0], 0, 0, 0);
        set_rgb(base[1], 255, 255, 255);
    } else if (n == 4) {
        // The bright CGA colour sets: cyan, magenta and white in mode 04h; with the colour
        // burst off in mode 05h, cyan, red and white.
        ega_color(0, base[0]);
        ega_color(11, base[1]);
        ega_color(mode_number == 0x05 ? 12 : 13, base[2]);
        ega_color(15, base[3]);
    } else {
        for (int i = 0; i < 16; ++i) ega_color(i, base[i]);
    }
    // Indices beyond the mode's colours show as their low bits, as the planes do.
    for (int i = 0; i < 256; ++i) std::memcpy(out[i], base[i % n], 3);
}

std::span<const VideoModeInfo> adapter_modes() { return kModes; }

const VideoModeInfo* find_video_mode(uint16_t ax, uint16_t bx) {
    uint16_t wanted = ax & 0xFF7F;  // AL bit 7 only keeps the memory
    for (const VideoModeInfo& mode : kModes) {
        if (mode.ax != wanted) continue;
        if (wanted == 0x0070 && mode.bx != bx) continue;
        return &mode;
    }
    return nullptr;
}

void set_video_mode(Machine& m, const VideoModeInfo& mode, bool clear) {
    VideoModeState& s = m.mode;
    s.ax = mode.ax;
    s.bx = mode.bx;
    s.number = static_cast<uint8_t>(mode.ax == 0x0070 ? mode.bx : mode.ax);
    s.memory = mode.memory;
    s.width = mode.width;
    s.height = mode.height;
    s.colors = mode.colors;
    s.char_height = mode.height >= 400 ? 16 : mode.height >= 350 ? 14 : 8;
    if (mode.memory == VideoMemory::text) {
        s.text_columns = kTextColumns;
        s.text_rows = kTextRows;
    } else {
        s.text_columns = static_cast<uint8_t>(mode.width / 8);
        s.text_rows = static_cast<uint8_t>(mode.height / s.char_height);
    }

    if (clear) {
        switch (mode.memory) {
            case VideoMemory::text:
                for (size_t i = 0; i < kTextMemorySize; i += 2) {
                    m.text_memory[i] = 0x20;
                    m.text_memory[i + 1] = 0x07;
                }
                break;
            case VideoMemory::planar: std::memset(m.planes, 0, sizeof m.planes); break;
            case VideoMemory::linear: std::memset(m.linear, 0, sizeof m.linear); break;
            case VideoMemory::bios_only:
                std::memset(m.bios_pixels, 0, static_cast<size_t>(mode.width) * mode.height);
                break;
        }
    }

    std::memset(m.graphics_text, 0, sizeof m.graphics_text);

    // The graphics controller and sequencer as the BIOS programs them for a mode.
    GraphicsController& gc = m.gc;
    gc.index = 0;
    std::memset(gc.reg, 0, sizeof gc.reg);
    gc.reg[7] = 0x0F;  // colour don't care: compare all planes
    gc.reg[8] = 0xFF;  // bit mask: all bits from the data
    m.sequencer_index = 0;
    m.sequencer_map_mask = 0x0F;

    default_palette(mode.colors, s.number, m.palette);
    m.cursor_column = 0;
    m.cursor_row = 0;
    m.cursor_start = 6;
    m.cursor_end = 7;
    m.retrace_phase = 0;
    raise_generation(m);
}

static_assert(std::size(kModes) > 0);

}  // namespace pc
