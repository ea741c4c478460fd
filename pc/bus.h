// Memory and I/O ports of the machine as a real-mode program reaches them.
//
// Memory is addressed as segment:offset. Segment A000h goes through the VGA: in planar modes
// a read loads the four latches and returns the plane chosen by read map select (read mode 0),
// a write goes through write mode 0 (data rotate/function, set/reset, enable set/reset, bit
// mask, latches, map mask); in mode 13h it is the linear screen. Segment B800h is the colour
// text screen. Segment 0040h is the BIOS data area (byte 96h: keyboard flags). Other addresses
// read 0 and ignore writes.
#pragma once

#include <cstdint>

namespace pc {

uint8_t peek(uint16_t segment, uint16_t offset);
void poke(uint16_t segment, uint16_t offset, uint8_t value);

// Ports: 3CEh/3CFh graphics controller (index, data), 3C4h/3C5h sequencer (map mask, index 2),
// 3DAh input status 1 (bit 3: vertical retrace). A 16-bit output to 3CEh writes the index from
// the low byte and the data from the high byte, as the hardware does.
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);

// The planar pixel write of the drawing programs in one call: exactly
//   outpw(3CEh, mask << 8 | 08h);   bit mask
//   outpw(3CEh, color << 8 | 00h);  set/reset
//   outpw(3CEh, 0F01h);             enable set/reset for every plane
//   poke(A000h, offset, peek(A000h, offset));
// with the same planes, latches and registers after it and the same events to an observer.
// Where the device is in the state the sequence is made for (a planar mode, write mode 0, no
// rotation or function, every plane enabled, no observer) it takes a direct path; otherwise it
// goes through the four accesses one by one.
void planar_pixel_write(uint16_t offset, uint8_t mask, uint8_t color);

// A stretch of planar pixel writes in one call: exactly planar_pixel_write for pixel i =
// 0 .. count - 1 of the stretch, in that order, pixel i being bit 7 - (first_bit + i) % 8 of
// byte offset + (first_bit + i) / 8 (the offset wraps at 64 KiB); first_bit is 0 .. 7. On the
// direct path it stores whole bytes, each from the latches it read and the set/reset colours
// of its pixels under their bit mask, and leaves registers and latches as the last pixel's
// write does.
void planar_pixel_stretch_write(uint16_t offset, uint8_t first_bit, const uint8_t* colors, uint16_t count);

// Exactly poke(segment, offset + i, bytes[i]) for i = 0 .. count - 1 in that order (the
// offset wraps at 64 KiB): a copy into the linear screen takes a direct path.
void poke_stretch(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count);

// Tests may watch every port access and every A000h memory access in order.
enum class BusEventKind : uint8_t { port_in, port_out, port_out_word, memory_read, memory_write };
struct BusEvent {
    BusEventKind kind;
    uint16_t segment_or_port;  // the segment for memory accesses, else the port
    uint16_t offset;           // memory offset (0 for ports)
    uint16_t value;            // the byte or word moved
};
using BusObserver = void (*)(const BusEvent&, void* context);
// Only A000h accesses and ports are reported. Pass nullptr to stop watching.
void set_bus_observer(BusObserver observer, void* context);

}  // namespace pc
