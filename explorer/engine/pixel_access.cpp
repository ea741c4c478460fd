#include "explorer/engine/pixel_access.h"

#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/registers.h"

namespace kalderon {

namespace {

constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kGraphicsIndexPort = 0x3CE;

// One graphics controller register written as a single 16-bit output: index low, value high.
void set_graphics_register(uint8_t index, uint8_t value) {
    pc::outpw(kGraphicsIndexPort, static_cast<uint16_t>((value << 8) | index));
}

uint16_t planar_offset() { return static_cast<uint16_t>(pixel_index >> 3); }
uint8_t planar_mask() { return static_cast<uint8_t>(0x80u >> (pixel_index & 7u)); }

// The BIOS pixel functions take column and row; the pixel index is row * screen_width + column.
void bios_pixel_call(pc::Registers& r) {
    const uint32_t width = screen_width;
    r.bx = 0;  // display page 0
    r.cx = static_cast<uint16_t>(pixel_index % width);
    r.dx = static_cast<uint16_t>(pixel_index / width);
    pc::int10(r);
}

}  // namespace

WritePixel write_pixel = bios_write_pixel;
ReadPixel read_pixel = bios_read_pixel;

void linear_write_pixel(uint8_t color) {
    pc::poke(kVideoSegment, static_cast<uint16_t>(pixel_index), color);
}

uint8_t linear_read_pixel() { return pc::peek(kVideoSegment, static_cast<uint16_t>(pixel_index)); }

void planar_write_pixel(uint8_t color) {
    // Bit mask: only this pixel's bit; set/reset: the colour in all four planes; enable
    // set/reset for every plane; then a read that fills the latches and a write that stores
    // set/reset under the mask and the latched bits elsewhere. The platform takes the
    // sequence as one call.
    pc::planar_pixel_write(planar_offset(), planar_mask(), color);
}

uint8_t planar_read_pixel() {
    const uint16_t offset = planar_offset();
    const uint8_t mask = planar_mask();
    uint8_t color = 0;
    for (int plane = 3; plane >= 0; --plane) {
        set_graphics_register(4, static_cast<uint8_t>(plane));  // read map select
        const bool bit = (pc::peek(kVideoSegment, offset) & mask) != 0;
        color = static_cast<uint8_t>((color << 1) | (bit ? 1 : 0));
    }
    return color;
}

void bios_write_pixel(uint8_t color) {
    pc::Registers r;
    r.ax = static_cast<uint16_t>(0x0C00 | color);
    bios_pixel_call(r);
}

void linear_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count) {
    pc::poke_stretch(kVideoSegment, static_cast<uint16_t>(first), colors, count);
}

void planar_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count) {
    pc::planar_pixel_stretch_write(static_cast<uint16_t>(first >> 3), static_cast<uint8_t>(first & 7u), colors, count);
}

void bios_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count) {
    const uint32_t width = screen_width;
    pc::write_pixel_stretch(static_cast<uint16_t>(first % width), static_cast<uint16_t>(first / width), colors, count);
}

uint8_t bios_read_pixel() {
    pc::Registers r;
    r.ax = 0x0D00;
    bios_pixel_call(r);
    return r.al();
}

void planar_reset() {
    set_graphics_register(8, 0xFF);  // bit mask
    set_graphics_register(3, 0x00);  // data rotate / function select
    set_graphics_register(1, 0x00);  // enable set/reset
}

void video_bios_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    // The BIOS works on a register set of its own; whatever it returns stays there.
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::int10(r);
}

}  // namespace kalderon
