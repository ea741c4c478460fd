// Snapshots of the screen, keys in, and the end of the machine: the front ends' side of it.
//
// A snapshot reads video memory as the adapter would: planar memory through the four planes
// (plane p holds bit p of the colour, 8 pixels a byte, bit 7 leftmost, byte offsets running on
// from row to row and wrapping at 64 KiB as the adapter's window does), mode 13h one byte a
// pixel in the linear screen, the BIOS-drawn modes one byte a pixel in bios_pixels. Only
// the low bits of the colour count in modes of 2, 4 or 16 colours. Every load of video memory
// is a relaxed atomic one (the lock rule in machine.h), every address is bounded, so a
// half-drawn screen is still read safely.
#include "pc/model/display.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/model/machine.h"
#include "pc/model/planar_pixel.h"

namespace pc {
namespace {

// For a byte of one plane, the eight pixels it touches: 1 where the bit is set, leftmost
// pixel (bit 7) first, as one 64-bit word of eight bytes.
struct PlaneExpansion {
    std::array<uint64_t, 256> word{};
    constexpr PlaneExpansion() {
        for (size_t v = 0; v < 256; ++v) {
            uint64_t w = 0;
            for (size_t i = 0; i < 8; ++i) w |= static_cast<uint64_t>((v >> (7 - i)) & 1) << (8 * i);
            word[v] = w;
        }
    }
};
constexpr PlaneExpansion kExpansion;

// The mask of the colour bits a mode shows: 2, 4 and 16 colours use the low bits only.
uint8_t colour_mask(int colors) {
    switch (colors) {
        case 2: return 0x01;
        case 4: return 0x03;
        case 16: return 0x0F;
        default: return 0xFF;
    }
}

void planar_row(const Machine& m, int width, int y, uint8_t* out) {
    const uint32_t first = static_cast<uint32_t>(y) * static_cast<uint32_t>(width);
    if (width % 8 == 0) {
        // Rows start on byte boundaries: eight pixels at a time from the four planes.
        const uint32_t base = first / 8;
        for (uint32_t i = 0; i < static_cast<uint32_t>(width) / 8; ++i) {
            const size_t a = (base + i) & (kPlaneSize - 1);
            const uint64_t v = kExpansion.word[load_video(m.planes[0][a])] |
                               (kExpansion.word[load_video(m.planes[1][a])] << 1) |
                               (kExpansion.word[load_video(m.planes[2][a])] << 2) |
                               (kExpansion.word[load_video(m.planes[3][a])] << 3);
            std::memcpy(out + i * 8, &v, sizeof v);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const uint32_t i = first + static_cast<uint32_t>(x);
        out[x] = planar_pixel_at(m, (i / 8) & (kPlaneSize - 1), 7 - static_cast<int>(i % 8));
    }
}

// Eight bytes of video memory at once, for rows that start on a word (the arrays are aligned).
using VideoWord = uint64_t __attribute__((may_alias));

void bytes_row(const uint8_t* memory, size_t size, int width, int y, uint8_t* out) {
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width);
    const size_t n = static_cast<size_t>(width);
    if (first % 8 == 0 && n % 8 == 0 && first + n <= size) {
        const auto* words = reinterpret_cast<const VideoWord*>(memory + first);
        for (size_t i = 0; i < n / 8; ++i) {
            const uint64_t w = __atomic_load_n(&words[i], __ATOMIC_RELAXED);
            std::memcpy(out + i * 8, &w, sizeof w);
        }
        return;
    }
    for (size_t x = 0; x < n; ++x) out[x] = load_video(memory[(first + x) % size]);
}

// One row of colour indices of the current graphics mode, cut to its colours.
void graphics_row(const Machine& m, int width, int y, uint8_t mask, uint8_t* out) {
    switch (m.mode.memory) {
        case VideoMemory::planar: planar_row(m, width, y, out); break;
        case VideoMemory::linear: bytes_row(m.linear, sizeof m.linear, width, y, out); break;
        case VideoMemory::bios_only:
            bytes_row(m.bios_pixels, sizeof m.bios_pixels, width, y, out);
            break;
        default: std::memset(out, 0, static_cast<size_t>(width)); return;  // nothing mapped
    }
    if (mask != 0xFF && mask != 0x0F) {
        for (int x = 0; x < width; ++x) out[x] &= mask;
    }
}

ScreenCursor decode_cursor(const Machine& m) {
    ScreenCursor c;
    c.column = m.cursor_column;
    c.row = m.cursor_row;
    c.start = m.cursor_start;
    c.end = m.cursor_end;
    int start = c.start, end = c.end;
    if (start & 0x20) return c;  // bit 5 hides it
    start &= 0x1F;
    end &= 0x1F;
    if (start > end) return c;
    if (end < 8) {
        start = start * 2;
        end = end * 2 + 1;
    }
    if (start >= kCellHeight) return c;
    c.visible = true;
    c.first_line = start;
    c.last_line = std::min(end, kCellHeight - 1);
    return c;
}

bool same_cursor(const ScreenCursor& a, const ScreenCursor& b) {
    return a.column == b.column && a.row == b.row && a.start == b.start && a.end == b.end;
}

void take_text(const Machine& m, Screen& s, bool all) {
    for (int row = 0; row < kTextRows; ++row) {
        uint8_t fresh[kTextRowBytes];
        const uint8_t* from = &m.text_memory[static_cast<size_t>(row) * kTextRowBytes];
        for (int i = 0; i < kTextRowBytes; ++i) fresh[i] = load_video(from[i]);
        const bool differs = all || std::memcmp(fresh, s.cells[row], sizeof fresh) != 0;
        if (differs) std::memcpy(s.cells[row], fresh, sizeof fresh);
        s.row_changed[row] = differs;
        s.changed = s.changed || differs;
    }
}

void take_graphics(const Machine& m, Screen& s, bool all) {
    const uint8_t mask = colour_mask(s.colors);
    uint8_t fresh[kMaxScreenWidth];
    for (int y = 0; y < s.height; ++y) {
        graphics_row(m, s.width, y, mask, fresh);
        uint8_t* row = &s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width)];
        const bool differs = all || std::memcmp(fresh, row, static_cast<size_t>(s.width)) != 0;
        if (differs) std::memcpy(row, fresh, static_cast<size_t>(s.width));
        s.row_changed[y] = differs;
        s.changed = s.changed || differs;
    }
    const int rows = std::clamp<int>(m.mode.text_rows, 0, kMaxOverlayRows);
    const int columns = std::clamp<int>(m.mode.text_columns, 0, kMaxOverlayColumns);
    bool overlay_differs = all || rows != s.overlay_rows || columns != s.overlay_columns;
    s.overlay_rows = rows;
    s.overlay_columns = columns;
    for (int r = 0; r < rows; ++r) {
        if (std::memcmp(s.overlay[r], m.graphics_text[r], static_cast<size_t>(columns)) != 0) {
            std::memcpy(s.overlay[r], m.graphics_text[r], static_cast<size_t>(columns));
            overlay_differs = true;
        }
    }
    s.changed = s.changed || overlay_differs;
}

}  // namespace

void take_snapshot_locked(const Machine& m, Screen& s) {
    const bool text = m.mode.memory == VideoMemory::text;
    const int width = text ? kTextColumns * kCellWidth : std::clamp<int>(m.mode.width, 0, kMaxScreenWidth);
    const int height = text ? kTextRows * kCellHeight : std::clamp<int>(m.mode.height, 0, kMaxScreenHeight);
    const int colors = text ? 16 : m.mode.colors;
    uint8_t palette[256][3];
    if (text) {
        std::memset(palette, 0, sizeof palette);
        for (int i = 0; i < 16; ++i) {
            const uint32_t rgb = text_colour(i);
            palette[i][0] = static_cast<uint8_t>(rgb >> 16);
            palette[i][1] = static_cast<uint8_t>(rgb >> 8);
            palette[i][2] = static_cast<uint8_t>(rgb);
        }
    } else {
        std::memcpy(palette, m.palette, sizeof palette);
    }
    const bool all = text != s.text || width != s.width || height != s.height ||
                     colors != s.colors || s.ax != m.mode.ax || s.bx != m.mode.bx ||
                     std::memcmp(palette, s.palette, sizeof palette) != 0;

    s.generation = __atomic_load_n(&m.video_generation, __ATOMIC_ACQUIRE);
    s.changed = all;
    s.ax = m.mode.ax;
    s.bx = m.mode.bx;
    s.mode = m.mode.number;
    s.text = text;
    s.width = width;
    s.height = height;
    s.colors = colors;
    s.char_height = m.mode.char_height;
    std::memcpy(s.palette, palette, sizeof palette);
    if (text) {
        take_text(m, s, all);
        s.overlay_rows = s.overlay_columns = 0;
    } else {
        take_graphics(m, s, all);
    }
    const ScreenCursor cursor = decode_cursor(m);
    if (!same_cursor(cursor, s.cursor)) s.changed = true;
    s.cursor = cursor;
    const uint32_t bells = __atomic_load_n(&m.bell_count, __ATOMIC_RELAXED);
    if (bells != s.bells) s.changed = true;
    s.bells = bells;
    static_assert(sizeof s.program == sizeof m.program_name);
    std::memcpy(s.program, m.program_name, sizeof s.program);
    s.program[sizeof s.program - 1] = '\0';
}

void take_snapshot(Machine& m, Screen& s) {
    MachineLock lock(m);
    take_snapshot_locked(m, s);
}

bool take_snapshot_within(Machine& m, Screen& s, int ms) {
    if (!lock_machine_within(m, ms)) return false;
    take_snapshot_locked(m, s);
    unlock_machine(m);
    return true;
}

uint32_t video_generation(const Machine& m) {
    return __atomic_load_n(&m.video_generation, __ATOMIC_ACQUIRE);
}

bool push_key_locked(Machine& m, uint16_t word) {
    if (!m.keys.push(word)) return false;
    signal_change(m);
    return true;
}

bool push_key(Machine& m, uint16_t word) {
    MachineLock lock(m);
    return push_key_locked(m, word);
}

int push_keys_within(Machine& m, const uint16_t* words, int count, int ms) {
    if (!lock_machine_within(m, ms)) return -1;
    int taken = 0;
    while (taken < count && push_key_locked(m, words[taken])) ++taken;
    unlock_machine(m);
    return taken;
}

void set_display(Machine& m, DisplayKind kind) {
    MachineLock lock(m);
    m.display = kind;
}

void set_frame_clock(Machine& m, FrameClock clock) {
    MachineLock lock(m);
    m.virtual_clock = clock == FrameClock::virtual_frames ? 1 : 0;
}

void program_name(Machine& m, char (&out)[kProgramNameSize]) {
    MachineLock lock(m);
    std::memcpy(out, m.program_name, sizeof out);
    out[sizeof out - 1] = '\0';
}

int take_end_notes(Machine& m, char (&out)[kEndNotes][kEndNoteSize]) {
    MachineLock lock(m);
    const int n = m.end_note_count < kEndNotes ? m.end_note_count : kEndNotes;
    for (int i = 0; i < n; ++i) {
        std::memcpy(out[i], m.end_notes[i], kEndNoteSize);
        out[i][kEndNoteSize - 1] = '\0';
    }
    m.end_note_count = 0;
    return n;
}

int end_exit_code(Machine& m, char (&reason)[kEndNoteSize]) {
    MachineLock lock(m);
    const int n = m.end_note_count < kEndNotes ? m.end_note_count : kEndNotes;
    reason[0] = '\0';
    if (n > 0) {
        std::memcpy(reason, m.end_notes[n - 1], kEndNoteSize);
        reason[kEndNoteSize - 1] = '\0';
    }
    return m.end_exit_code;
}

void quit_machine(Machine& m, uint8_t exit_code) {
    // Without the lock: a program stuck while holding it must not keep the window from closing.
    if (__atomic_load_n(&m.quit_requested, __ATOMIC_RELAXED) != 0) return;
    __atomic_store_n(&m.quit_exit_code, exit_code, __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&m.quit_requested, uint8_t{1}, __ATOMIC_RELEASE) != 0) return;
    signal_change(m);
}

bool quit_requested(const Machine& m) { return __atomic_load_n(&m.quit_requested, __ATOMIC_ACQUIRE) != 0; }

int quit_exit_code(const Machine& m) { return __atomic_load_n(&m.quit_exit_code, __ATOMIC_RELAXED); }

int program_processes(const Machine& m, int32_t (&out)[kMaxProgramProcesses]) {
    static_assert(sizeof m.program_pids / sizeof m.program_pids[0] == kMaxProgramProcesses);
    int n = 0;
    for (const int32_t& slot : m.program_pids) {
        const int32_t pid = __atomic_load_n(&slot, __ATOMIC_RELAXED);
        if (pid > 0) out[n++] = pid;
    }
    return n;
}

}  // namespace pc
