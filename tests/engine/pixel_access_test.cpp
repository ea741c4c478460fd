// The three pixel pairs, planar_reset and video_bios_call as the device sees them.
#include <gtest/gtest.h>

#include <vector>

#include "engine_machine.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/view_state.h"
#include "pc/bus.h"

using namespace enginetest;

namespace {

using pc::BusEvent;
using pc::BusEventKind;

// Records the bus traffic of one operation.
struct BusLog {
    std::vector<BusEvent> events;
    // The observer is handed this object's address, so the log must stay where it was made for as
    // long as it listens. Tests make it after their set-up, which keeps the set-up's own bus
    // traffic out of the record.
    BusLog() {
        pc::set_bus_observer([](const BusEvent& e, void* self) { static_cast<BusLog*>(self)->events.push_back(e); },
                             this);
    }
    // Without this, the next bus access would call back into a log that no longer exists.
    ~BusLog() { pc::set_bus_observer(nullptr, nullptr); }
};

// Memory events match on kind and address alone, because the expected ones built by memory() carry
// 0 in place of a value. The bytes are checked through the machine's planes or through the colours
// read back. Port events must match in value too.
bool same(const BusEvent& a, const BusEvent& b) {
    return a.kind == b.kind && a.segment_or_port == b.segment_or_port && a.offset == b.offset &&
           (a.kind == BusEventKind::memory_read || a.kind == BusEventKind::memory_write || a.value == b.value);
}

// The sizes are asserted first so that got[i] below stays in bounds. A failed ASSERT returns from
// this helper only; the calling test goes on.
void expect_events(const std::vector<BusEvent>& got, const std::vector<BusEvent>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(same(got[i], want[i])) << "event " << i << ": kind " << int(got[i].kind) << " at "
                                           << std::hex << got[i].segment_or_port << ":" << got[i].offset
                                           << " value " << got[i].value;
    }
}

// A word sent to port 3CEh sets a graphics controller register in one go: the low byte is the
// register number and the high byte its new value, so 0304h puts 3 into register 4.
BusEvent port_word(uint16_t value) { return {BusEventKind::port_out_word, 0x3CE, 0, value}; }
BusEvent memory(BusEventKind kind, uint16_t offset) { return {kind, 0xA000, offset, 0}; }

TEST(PlanarPixels, WriteAddressesAndDeviceSequence) {
    struct Case {
        uint32_t index;
        // index / 8 cut to 16 bits: 524291 / 8 is 65536, which becomes 0.
        uint16_t byte;
        // 80h shifted right by index % 8: index 1283 leaves 3, which gives 10h.
        uint8_t mask;
    };
    // (3, 2) on a 640-wide screen is index 1283. Offsets wrap at 64 KiB.
    const Case cases[] = {{0, 0, 0x80}, {7, 0, 0x01}, {8, 1, 0x80}, {1283, 160, 0x10}, {524291, 0, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        use_screen(kPlanar640x480);
        kalderon::pixel_index = c.index;
        BusLog log;
        kalderon::planar_write_pixel(9);
        // Register 8 limits the write to one bit, register 0 takes the colour and register 1 makes
        // all four planes use it. The read has to come before the write: it loads the latches,
        // from which the write refills the other seven pixels of the byte.
        expect_events(log.events, {port_word(static_cast<uint16_t>(c.mask << 8 | 0x08)), port_word(0x0900),
                                   port_word(0x0F01), memory(BusEventKind::memory_read, c.byte),
                                   memory(BusEventKind::memory_write, c.byte)});
        const pc::Machine& m = test_machine();
        // Colour 9 is 1001b, so planes 0 and 3 hold the mask and the others 0. Three cases share
        // byte 0, so the exact comparison also relies on use_screen giving an empty screen each
        // time.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(m.planes[p][c.byte], (9 >> p) & 1 ? c.mask : 0) << "plane " << p;
    }
}

TEST(PlanarPixels, ReadTakesThePlanesFromThreeDown) {
    use_screen(kPlanar640x480);
    pc::Machine& m = test_machine();
    // Pixel 1283 (byte 160, mask 10h) with plane bits 1, 0, 1, 1 for planes 3, 2, 1, 0.
    m.planes[3][160] = 0x10;
    // EFh has every bit except the pixel's own, so a read that let a neighbour's bit through would
    // turn this plane's 0 into a 1.
    m.planes[2][160] = 0xEF;
    m.planes[1][160] = 0x10;
    m.planes[0][160] = 0xFF;
    kalderon::pixel_index = 1283;
    BusLog log;
    // Planes 3 to 0 give 1011b, which is 8 + 2 + 1 = 11.
    EXPECT_EQ(kalderon::planar_read_pixel(), 11);
    expect_events(log.events, {port_word(0x0304), memory(BusEventKind::memory_read, 160), port_word(0x0204),
                               memory(BusEventKind::memory_read, 160), port_word(0x0104),
                               memory(BusEventKind::memory_read, 160), port_word(0x0004),
                               memory(BusEventKind::memory_read, 160)});
    EXPECT_EQ(m.gc.reg[4], 0);  // left at plane 0
}

TEST(PlanarPixels, WriteChangesOnlyItsPixel) {
    use_screen(kPlanar640x480);
    pc::Machine& m = test_machine();
    // 10 is 1010b, so planes 1 and 3 are filled and planes 0 and 2 are empty.
    for (int p = 0; p < 4; ++p) m.planes[p][20] = (10 >> p) & 1 ? 0xFF : 0x00;  // eight pixels of 10
    // Index 165, in the middle of byte 20. The new colour 5 is 0101b, the opposite of 10 in every
    // plane, so a plane that was not written would show.
    kalderon::pixel_index = 20 * 8 + 5;
    kalderon::planar_write_pixel(5);
    for (uint32_t i = 160; i < 168; ++i) {
        kalderon::pixel_index = i;
        EXPECT_EQ(kalderon::planar_read_pixel(), i == 165 ? 5 : 10) << i;
    }
}

TEST(PlanarPixels, ResetPutsTheControllerBack) {
    use_screen(kPlanar640x480);
    kalderon::pixel_index = 3;
    kalderon::planar_write_pixel(7);
    // Register 3 is made nonzero first; otherwise the check that the reset clears it could pass
    // without the reset doing anything.
    pc::outpw(0x3CE, 0x1803);  // some function in data rotate
    BusLog log;
    kalderon::planar_reset();
    expect_events(log.events, {port_word(0xFF08), port_word(0x0003), port_word(0x0001)});
    const pc::Machine& m = test_machine();
    EXPECT_EQ(m.gc.reg[8], 0xFF);
    EXPECT_EQ(m.gc.reg[3], 0x00);
    EXPECT_EQ(m.gc.reg[1], 0x00);
}

TEST(BiosPixels, IndexDividedByTheScreenWidth) {
    struct Case {
        Screen screen;
        uint32_t index;
        uint32_t column, row;
    };
    // 641 is 1 * 640 + 1, and 786431 is 767 * 1024 + 1023, the last pixel of its screen. Index
    // 1024 is the first pixel of row 1, where a wrong width would show at once.
    const Case cases[] = {
        {{0x0051, 640, 480, 1, 16}, 641, 1, 1},
        {kBios1024x768, 786431, 1023, 767},
        {kBios1024x768, 1024, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        use_screen(c.screen);
        kalderon::pixel_index = c.index;
        kalderon::bios_write_pixel(13);
        const pc::Machine& m = test_machine();
        EXPECT_EQ(m.bios_pixels[c.row * m.mode.width + c.column], 13);
        EXPECT_EQ(kalderon::bios_read_pixel(), 13);
        // The pixel before must still be empty. For index 1024 that is the last one of row 0,
        // across the row boundary.
        kalderon::pixel_index = c.index - 1;
        EXPECT_EQ(kalderon::bios_read_pixel(), 0);
    }
}

TEST(LinearPixels, OneByteAtTheIndex) {
    use_screen(kLinear320x200);
    // 320 * 200 - 1, the last pixel of the screen.
    kalderon::pixel_index = 63999;
    BusLog log;
    kalderon::linear_write_pixel(200);
    EXPECT_EQ(kalderon::linear_read_pixel(), 200);
    expect_events(log.events,
                  {memory(BusEventKind::memory_write, 63999), memory(BusEventKind::memory_read, 63999)});
    EXPECT_EQ(test_machine().linear[63999], 200);
}

TEST(VideoBiosCall, SetsTheModeItNames) {
    kalderon::video_bios_call(0x0012, 0, 0, 0);
    EXPECT_EQ(test_machine().mode.number, 0x12);
    kalderon::video_bios_call(0x0070, 0x0002, 0, 0);  // the extended mode-set function
    EXPECT_EQ(test_machine().mode.width, 800);
    EXPECT_EQ(test_machine().mode.memory, pc::VideoMemory::planar);
    // Mode 3 also leaves the machine in a text mode after the two graphics modes.
    kalderon::video_bios_call(3, 0, 0, 0);
    EXPECT_EQ(test_machine().mode.number, 3);
    EXPECT_EQ(test_machine().mode.memory, pc::VideoMemory::text);
}

}  // namespace
