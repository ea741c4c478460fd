// Memory and ports: the VGA's graphics window at A000h, the text screen at B800h, the BIOS
// data area, and the graphics controller, sequencer and input status ports.
#include "pc/bus.h"

#include <algorithm>
#include <cstring>

#include "pc/os/clock.h"
#include "pc/model/machine.h"
#include "pc/os/os.h"
#include "pc/runner_reports.h"

namespace pc {
namespace {

BusObserver g_observer = nullptr;
void* g_observer_context = nullptr;

constexpr uint32_t kGraphicsWindow = 0xA0000;  // 64 KiB
constexpr uint32_t kTextWindow = 0xB8000;      // 32 KiB
constexpr uint32_t kKeyboardFlags96 = 0x00496;

// Graphics controller registers.
constexpr int kSetReset = 0, kEnableSetReset = 1, kColorCompare = 2, kRotate = 3,
              kReadMap = 4, kModeReg = 5, kDontCare = 7, kBitMask = 8;
// Bits of each register that the hardware keeps.
constexpr uint8_t kRegisterBits[9] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};

constexpr uint64_t kRetraceNs = 1400000ull;

inline void notify(BusEventKind kind, uint16_t where, uint16_t offset, uint16_t value) {
    if (g_observer != nullptr) [[unlikely]] {
        g_observer(BusEvent{kind, where, offset, value}, g_observer_context);
    }
}

inline uint32_t physical(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

constexpr uint8_t expand(uint8_t bits, int plane) { return ((bits >> plane) & 1) ? 0xFF : 0x00; }

inline uint8_t alu(uint8_t data, uint8_t latch, uint8_t function) {
    switch (function) {
        case 1: return data & latch;
        case 2: return data | latch;
        case 3: return data ^ latch;
        default: return data;
    }
}

uint8_t planar_read(Machine& m, uint16_t a) {
    GraphicsController& gc = m.gc;
    for (int p = 0; p < 4; ++p) gc.latch[p] = m.planes[p][a];
    if ((gc.reg[kModeReg] & 0x08) == 0) return gc.latch[gc.reg[kReadMap] & 3];
    // Read mode 1: a bit is set where every plane that counts matches the compare colour.
    uint8_t differ = 0;
    for (int p = 0; p < 4; ++p) {
        differ = static_cast<uint8_t>(differ | ((gc.latch[p] ^ expand(gc.reg[kColorCompare], p)) &
                                                expand(gc.reg[kDontCare], p)));
    }
    return static_cast<uint8_t>(~differ);
}

void planar_write(Machine& m, uint16_t a, uint8_t value) {
    GraphicsController& gc = m.gc;
    if ((gc.reg[kModeReg] & 3) == 0 && gc.reg[kRotate] == 0 && gc.reg[kEnableSetReset] == 0x0F &&
        m.sequencer_map_mask == 0x0F) {
        // The planar pixel write of the drawing programs: every plane from set/reset.
        const uint8_t mask = gc.reg[kBitMask], keep = static_cast<uint8_t>(~mask);
        const uint8_t color = gc.reg[kSetReset];
        for (int p = 0; p < 4; ++p) {
            store_video(m.planes[p][a], static_cast<uint8_t>((expand(color, p) & mask) | (gc.latch[p] & keep)));
        }
        return;
    }
    const uint8_t rotate = gc.reg[kRotate] & 7;
    const uint8_t function = (gc.reg[kRotate] >> 3) & 3;
    const uint8_t rotated =
        static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
    uint8_t mask = gc.reg[kBitMask];
    const uint8_t map_mask = m.sequencer_map_mask;
    const int write_mode = gc.reg[kModeReg] & 3;
    if (write_mode == 3) mask &= rotated;
    for (int p = 0; p < 4; ++p) {
        if (((map_mask >> p) & 1) == 0) continue;
        uint8_t result;
        switch (write_mode) {
            case 1:  // the latches as they were read
                result = gc.latch[p];
                break;
            case 2: {  // the value's low four bits as a colour
                uint8_t d = alu(expand(value, p), gc.latch[p], function);
                result = static_cast<uint8_t>((d & mask) | (gc.latch[p] & ~mask));
                break;
            }
            case 3: {  // set/reset through the rotated value as an extra mask
                uint8_t d = alu(expand(gc.reg[kSetReset], p), gc.latch[p], function);
                result = static_cast<uint8_t>((d & mask) | (gc.latch[p] & ~mask));
                break;
            }
            default: {
                uint8_t d = ((gc.reg[kEnableSetReset] >> p) & 1) ? expand(gc.reg[kSetReset], p)
                                                                   : rotated;
                d = alu(d, gc.latch[p], function);
                result = static_cast<uint8_t>((d & mask) | (gc.latch[p] & ~mask));
                break;
            }
        }
        store_video(m.planes[p][a], result);
    }
}

uint8_t graphics_window_read(Machine& m, uint16_t a) {
    switch (m.mode.memory) {
        case VideoMemory::planar: return planar_read(m, a);
        case VideoMemory::linear: return m.linear[a];
        default: return 0;  // the window is not mapped in text and BIOS-only modes
    }
}

void graphics_window_write(Machine& m, uint16_t a, uint8_t value) {
    switch (m.mode.memory) {
        case VideoMemory::planar: planar_write(m, a, value); break;
        case VideoMemory::linear: store_video(m.linear[a], value); break;
        default: return;
    }
    raise_generation(m);
}

bool retrace_at(uint64_t t) { return (t % kFrameNs) < kRetraceNs; }

// The next start or end of a retrace after `t` (nanoseconds since the machine's start).
uint64_t next_retrace_edge(uint64_t t) {
    const uint64_t into_frame = t % kFrameNs;
    return t - into_frame + (into_frame < kRetraceNs ? kRetraceNs : kFrameNs);
}

// Sleeps on the real clock until `t` nanoseconds after the machine's start.
void sleep_until(const Machine& m, uint64_t t) { os::sleep_until_ns(m.clock_origin_ns + t); }

// Input status 1. Bit 3 (vertical retrace) and bit 0 (display disabled) are set during
// the retrace. With the virtual clock the reads alternate between outside and inside a
// retrace, so every wait for the next retrace sees one frame pass. `retrace_phase` holds,
// with the virtual clock, what the next read shows; otherwise what the last read showed.
//
// On the real clock a read that comes before the state the last read showed has ended
// would only repeat it: it sleeps until that state ends instead, so a program waiting for
// the retrace sees the same changes of state in the same order without spinning.
uint8_t input_status(Machine& m) {
    bool in_retrace;
    bool started;
    if (m.virtual_clock) {
        in_retrace = m.retrace_phase != 0;
        started = in_retrace;
        m.retrace_phase = in_retrace ? 0 : 1;
    } else {
        uint64_t t = os::now_ns() - m.clock_origin_ns;
        in_retrace = retrace_at(t);
        if (t < m.retrace_state_end_ns && in_retrace == (m.retrace_phase != 0)) {
            sleep_until(m, m.retrace_state_end_ns);
            t = std::max(os::now_ns() - m.clock_origin_ns, m.retrace_state_end_ns);
            in_retrace = retrace_at(t);
        }
        started = in_retrace && m.retrace_phase == 0;
        m.retrace_phase = in_retrace ? 1 : 0;
        m.retrace_state_end_ns = next_retrace_edge(t);
    }
    if (started) {
        MachineLock lock(m);
        m.retrace_starts++;
        report_retrace_start(m);
    }
    return in_retrace ? 0x09 : 0x00;
}

uint8_t port_read(Machine& m, uint16_t port) {
    switch (port) {
        case 0x3CE: return m.gc.index;
        case 0x3CF: return m.gc.index <= kBitMask ? m.gc.reg[m.gc.index] : 0;
        case 0x3C4: return m.sequencer_index;
        case 0x3C5: return m.sequencer_index == 2 ? m.sequencer_map_mask : 0;
        case 0x3DA: return input_status(m);
        default: return 0xFF;  // nothing answers
    }
}

void port_write(Machine& m, uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3CE: m.gc.index = value & 0x0F; break;
        case 0x3CF:
            if (m.gc.index <= kBitMask) m.gc.reg[m.gc.index] = value & kRegisterBits[m.gc.index];
            break;
        case 0x3C4: m.sequencer_index = value & 0x07; break;
        case 0x3C5:
            if (m.sequencer_index == 2) m.sequencer_map_mask = value & 0x0F;
            break;
        default: break;
    }
}

}  // namespace

uint8_t peek(uint16_t segment, uint16_t offset) {
    Machine& m = machine();
    if (segment == 0xA000) [[likely]] {
        uint8_t v = graphics_window_read(m, offset);
        notify(BusEventKind::memory_read, segment, offset, v);
        return v;
    }
    uint32_t a = physical(segment, offset);
    if (a - kGraphicsWindow < kPlaneSize) {
        uint8_t v = graphics_window_read(m, static_cast<uint16_t>(a - kGraphicsWindow));
        notify(BusEventKind::memory_read, segment, offset, v);
        return v;
    }
    if (a - kTextWindow < kTextMemorySize) return m.text_memory[a - kTextWindow];
    if (a == kKeyboardFlags96) return m.bios_keyboard_flags_96;
    return 0;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    Machine& m = machine();
    if (segment == 0xA000) [[likely]] {
        notify(BusEventKind::memory_write, segment, offset, value);
        graphics_window_write(m, offset, value);
        return;
    }
    uint32_t a = physical(segment, offset);
    if (a - kGraphicsWindow < kPlaneSize) {
        notify(BusEventKind::memory_write, segment, offset, value);
        graphics_window_write(m, static_cast<uint16_t>(a - kGraphicsWindow), value);
    } else if (a - kTextWindow < kTextMemorySize) {
        store_video(m.text_memory[a - kTextWindow], value);
        raise_generation(m);
    } else if (a == kKeyboardFlags96) {
        m.bios_keyboard_flags_96 = value;
    }
}

uint8_t inp(uint16_t port) {
    uint8_t v = port_read(machine(), port);
    notify(BusEventKind::port_in, port, 0, v);
    return v;
}

void outp(uint16_t port, uint8_t value) {
    notify(BusEventKind::port_out, port, 0, value);
    port_write(machine(), port, value);
}

void outpw(uint16_t port, uint16_t value) {
    notify(BusEventKind::port_out_word, port, 0, value);
    Machine& m = machine();
    if (port == 0x3CE && (value & 0xFF) <= kBitMask) {  // index and register in one go
        const uint8_t index = static_cast<uint8_t>(value);
        m.gc.index = index;
        m.gc.reg[index] = static_cast<uint8_t>(value >> 8) & kRegisterBits[index];
        return;
    }
    port_write(m, port, static_cast<uint8_t>(value));
    port_write(m, static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

namespace {

// The sequence that planar_pixel_write stands for, one access after the other.
[[gnu::noinline]] void planar_pixel_write_in_steps(uint16_t offset, uint8_t mask, uint8_t color) {
    outpw(0x3CE, static_cast<uint16_t>(mask << 8 | kBitMask));
    outpw(0x3CE, static_cast<uint16_t>(color << 8 | kSetReset));
    outpw(0x3CE, 0x0F00 | kEnableSetReset);
    poke(0xA000, offset, peek(0xA000, offset));
}

// Each set/reset colour expanded to a byte per plane, plane p in byte p.
constexpr auto kExpandedColors = [] {
    struct {
        uint32_t of[16];
    } table{};
    for (uint32_t c = 0; c < 16; ++c) {
        for (int p = 0; p < 4; ++p) {
            table.of[c] |= static_cast<uint32_t>(expand(static_cast<uint8_t>(c), p)) << (8 * p);
        }
    }
    return table;
}();

// The byte of plane p for eight pixels' colours, one a byte with the first in the lowest:
// bit p of each colour, the first pixel's in bit 7. The multiply moves bit 0 of byte j to bit
// 63 - j, each product to a bit of its own, so nothing carries.
inline uint8_t plane_byte(uint64_t eight, int p) {
    const uint64_t bits = (eight >> p) & 0x0101010101010101u;
    return static_cast<uint8_t>((bits * 0x8040201008040201u) >> 56);
}

}  // namespace

void planar_pixel_write(uint16_t offset, uint8_t mask, uint8_t color) {
    Machine& m = machine();
    GraphicsController& gc = m.gc;
    if (g_observer != nullptr || m.mode.memory != VideoMemory::planar || (gc.reg[kModeReg] & 3) != 0 ||
        gc.reg[kRotate] != 0 || m.sequencer_map_mask != 0x0F) [[unlikely]] {
        planar_pixel_write_in_steps(offset, mask, color);
        return;
    }
    // The three register writes, the read that loads the latches (its value is not used: with
    // set/reset enabled for every plane the byte written does not matter), and write mode 0.
    color &= kRegisterBits[kSetReset];
    gc.reg[kBitMask] = mask;
    gc.reg[kSetReset] = color;
    gc.reg[kEnableSetReset] = 0x0F;
    gc.index = kEnableSetReset;
    const uint32_t expanded = kExpandedColors.of[color];
    const uint8_t keep = static_cast<uint8_t>(~mask);
    // All four reads before the writes: a read behind a write to another plane at the same
    // offset, a multiple of 4 KiB away, would wait for that write.
    uint8_t latch[4];
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) latch[p] = m.planes[p][offset];
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        gc.latch[p] = latch[p];
        const uint8_t set = static_cast<uint8_t>((expanded >> (8 * p)) & mask);
        store_video(m.planes[p][offset], static_cast<uint8_t>((latch[p] & keep) | set));
    }
    raise_generation(m);
}

void planar_pixel_stretch_write(uint16_t offset, uint8_t first_bit, const uint8_t* colors, uint16_t count) {
    Machine& m = machine();
    GraphicsController& gc = m.gc;
    if (count == 0) return;
    if (g_observer != nullptr || m.mode.memory != VideoMemory::planar || (gc.reg[kModeReg] & 3) != 0 ||
        gc.reg[kRotate] != 0 || m.sequencer_map_mask != 0x0F) [[unlikely]] {
        for (uint32_t i = 0, bit = first_bit & 7u; i < count; ++i, ++bit) {
            planar_pixel_write(static_cast<uint16_t>(offset + (bit >> 3)), static_cast<uint8_t>(0x80u >> (bit & 7u)),
                               colors[i]);
        }
        return;
    }
    // Byte by byte: the pixels of a byte set their bits in the four planes (plane p in byte p
    // of a word), the byte's other bits come from the latches its first pixel read. Within a
    // byte each pixel reads back what its neighbour stored, so the latches after the stretch
    // are the last byte as it was before the last pixel.
    uint16_t a = offset;
    uint32_t bit = first_bit & 7u;
    uint32_t i = 0;
    uint32_t before = 0, after = 0;
    uint8_t last_mask = 0;
    for (;;) {
        // A whole byte that is not the stretch's last: its eight pixels set every bit, so the
        // byte is stored without reading it.
        while (bit == 0 && i + 8 < count) {
            uint64_t eight;
            std::memcpy(&eight, colors + i, 8);
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p) store_video(m.planes[p][a], plane_byte(eight, p));
            i += 8;
            a = static_cast<uint16_t>(a + 1);
        }
        uint32_t set = 0;
        uint8_t mask = 0;
        for (; bit < 8 && i < count; ++bit, ++i) {
            last_mask = static_cast<uint8_t>(0x80u >> bit);
            mask |= last_mask;
            set |= kExpandedColors.of[colors[i] & 0x0F] & (0x01010101u * last_mask);
        }
        before = 0;
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) before |= static_cast<uint32_t>(m.planes[p][a]) << (8 * p);
        after = (before & ~(0x01010101u * mask)) | set;
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) store_video(m.planes[p][a], static_cast<uint8_t>(after >> (8 * p)));
        if (i == count) break;
        a = static_cast<uint16_t>(a + 1);
        bit = 0;
    }
    const uint32_t keep_last = 0x01010101u * last_mask;
    const uint32_t latches = (after & ~keep_last) | (before & keep_last);
    for (int p = 0; p < 4; ++p) gc.latch[p] = static_cast<uint8_t>(latches >> (8 * p));
    gc.reg[kBitMask] = last_mask;
    gc.reg[kSetReset] = colors[count - 1] & kRegisterBits[kSetReset];
    gc.reg[kEnableSetReset] = 0x0F;
    gc.index = kEnableSetReset;
    raise_generation(m);
}

void poke_stretch(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    Machine& m = machine();
    if (segment == 0xA000 && g_observer == nullptr && m.mode.memory == VideoMemory::linear) {
        if (count == 0) return;
        for (uint32_t i = 0; i < count; ++i) store_video(m.linear[static_cast<uint16_t>(offset + i)], bytes[i]);
        raise_generation(m);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) poke(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

void set_bus_observer(BusObserver observer, void* context) {
    g_observer_context = context;
    g_observer = observer;
}

}  // namespace pc
