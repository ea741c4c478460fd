// The VGA as programs reach it through memory at A000h and the graphics controller ports.
#include <algorithm>
#include <random>
#include <vector>

#include "machine_fixture.h"
#include "pc/bus.h"
#include "pc/os/clock.h"
#include "tests/support/manual_clock.h"

namespace {

using pc::inp;
using pc::outp;
using pc::outpw;
using pc::peek;
using pc::poke;

// Puts one colour into all eight pixels of byte `a` of the four planes.
void fill_byte(pc::Machine& m, uint16_t a, uint8_t color) {
    for (int p = 0; p < 4; ++p) m.planes[p][a] = ((color >> p) & 1) ? 0xFF : 0x00;
}

class VgaTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        set_mode(0x0012);
    }
};

TEST_F(VgaTest, SetResetWriteThroughBitMaskChangesOnlyTheMaskedBitInEveryPlane) {
    const uint16_t a = 160;  // pixel (3, 2) of a 640-wide screen is in byte 160, mask 10h
    fill_byte(*m, a, 10);
    gc_write(8, 0x10);
    gc_write(0, 5);
    gc_write(1, 0x0F);
    poke(0xA000, a, peek(0xA000, a));

    for (int p = 0; p < 4; ++p) {
        uint8_t others = ((10 >> p) & 1) ? 0xEF : 0x00;
        uint8_t pixel = ((5 >> p) & 1) ? 0x10 : 0x00;
        EXPECT_EQ(m->planes[p][a], others | pixel) << "plane " << p;
    }
    EXPECT_EQ(m->planes[0][a + 1], 0) << "neighbouring bytes untouched";
}

TEST_F(VgaTest, ReadMapSelectReadsOnePlaneAndEveryReadLoadsAllLatches) {
    const uint8_t bytes[4] = {0x11, 0x22, 0x44, 0x88};
    for (int p = 0; p < 4; ++p) m->planes[p][7] = bytes[p];
    for (int p = 3; p >= 0; --p) {
        gc_write(4, static_cast<uint8_t>(p));
        EXPECT_EQ(peek(0xA000, 7), bytes[p]);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(m->gc.latch[q], bytes[q]);
    }
}

TEST_F(VgaTest, WriteModeZeroFunctionsRotateAndMapMask) {
    struct Case {
        const char* name;
        uint8_t rotate_function;  // register 3
        uint8_t map_mask;
        uint8_t value;
        uint8_t latched;   // every plane's byte before the read-modify-write
        uint8_t expected;  // in every enabled plane
    };
    const Case cases[] = {
        {"replace", 0x00, 0x0F, 0x5A, 0xF0, 0x5A},
        {"and", 0x08, 0x0F, 0x5A, 0xF0, 0x50},
        {"or", 0x10, 0x0F, 0x5A, 0xF0, 0xFA},
        {"xor", 0x18, 0x0F, 0x5A, 0xF0, 0xAA},
        {"rotate right by 1", 0x01, 0x0F, 0x81, 0x00, 0xC0},
        {"planes 0 and 2 only", 0x00, 0x05, 0x3C, 0x00, 0x3C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int p = 0; p < 4; ++p) m->planes[p][0] = c.latched;
        gc_write(3, c.rotate_function);
        outpw(0x3C4, static_cast<uint16_t>((c.map_mask << 8) | 2));
        peek(0xA000, 0);  // load the latches
        poke(0xA000, 0, c.value);
        for (int p = 0; p < 4; ++p) {
            uint8_t want = ((c.map_mask >> p) & 1) ? c.expected : c.latched;
            EXPECT_EQ(m->planes[p][0], want) << "plane " << p;
        }
    }
}

// The three register writes that put the controller back after planar drawing.
void planar_reset() {
    gc_write(8, 0xFF);
    gc_write(3, 0x00);
    gc_write(1, 0x00);
}

TEST_F(VgaTest, AfterTheResetValuesWritesActAsAfterAModeSet) {
    // What a byte written right after the mode set does to the planes.
    poke(0xA000, 3, 0xA5);
    uint8_t fresh[4];
    for (int p = 0; p < 4; ++p) fresh[p] = m->planes[p][3];
    EXPECT_EQ(fresh[0], 0xA5);

    // Planar drawing leaves bit mask, set/reset and enable set/reset changed.
    set_mode(0x0012);
    gc_write(8, 0x04);
    gc_write(0, 0x0C);
    gc_write(1, 0x0F);
    gc_write(3, 0x18);
    poke(0xA000, 3, peek(0xA000, 3));
    planar_reset();
    EXPECT_EQ(m->gc.reg[8], 0xFF);
    EXPECT_EQ(m->gc.reg[3], 0x00);
    EXPECT_EQ(m->gc.reg[1], 0x00);

    poke(0xA000, 3, 0xA5);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m->planes[p][3], fresh[p]) << "plane " << p;
}

TEST_F(VgaTest, ModeSetPutsTheControllerIntoTheBiosState) {
    gc_write(8, 0x01);
    gc_write(5, 0x0B);
    gc_write(4, 0x03);
    outpw(0x3C4, 0x0102);
    set_mode(0x0012);
    const uint8_t expected[9] = {0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m->gc.reg[i], expected[i]) << "register " << i;
    EXPECT_EQ(m->sequencer_map_mask, 0x0F);
}

TEST_F(VgaTest, OtherWriteModesAndColourCompare) {
    // Write mode 1 copies the latches: byte 0 to byte 1.
    fill_byte(*m, 0, 9);
    gc_write(5, 0x01);
    peek(0xA000, 0);
    poke(0xA000, 1, 0x00);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m->planes[p][1], m->planes[p][0]);

    // Write mode 2: the value's low bits are a colour for the bits of the bit mask.
    gc_write(5, 0x02);
    gc_write(8, 0x0F);
    fill_byte(*m, 2, 0);
    peek(0xA000, 2);
    poke(0xA000, 2, 6);
    EXPECT_EQ(m->planes[0][2], 0x00);
    EXPECT_EQ(m->planes[1][2], 0x0F);
    EXPECT_EQ(m->planes[2][2], 0x0F);

    // Read mode 1: bits whose pixel has the compare colour.
    gc_write(5, 0x08);
    gc_write(2, 6);
    EXPECT_EQ(peek(0xA000, 2), 0x0F);
}

TEST_F(MachineTest, LinearModeIsOneBytePerPixelAtA000h) {
    set_mode(0x0013);
    poke(0xA000, 63999, 0xC3);
    EXPECT_EQ(peek(0xA000, 63999), 0xC3);
    EXPECT_EQ(get_pixel(319, 199), 0xC3);
    put_pixel(1, 1, 0x80);  // all eight bits are colour in 256 colours: no XOR
    EXPECT_EQ(peek(0xA000, 321), 0x80);
}

TEST_F(MachineTest, TextScreenAndBiosDataAreaThroughMemory) {
    poke(0xB800, 3998, 0x20);
    poke(0xB800, 3999, 0x01);
    EXPECT_EQ(m->text_memory[3999], 0x01);
    EXPECT_EQ(peek(0xB000, 0x8000 + 3999), 0x01) << "the same bytes through another segment";
    EXPECT_EQ(peek(0x0040, 0x0096) & 0x10, 0x10) << "enhanced keyboard by default";
    EXPECT_EQ(peek(0x0000, 0x0496), peek(0x0040, 0x0096));
    EXPECT_EQ(peek(0xC000, 0), 0);
    poke(0xF000, 0, 1);  // ignored
}

TEST_F(MachineTest, VirtualRetraceAlternatesAndCountsEachStart) {
    m->virtual_clock = 1;
    std::vector<uint8_t> seen;
    for (int i = 0; i < 6; ++i) seen.push_back(inp(0x3DA) & 0x08);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 8, 0, 8, 0, 8}));
    EXPECT_EQ(m->retrace_starts, 3u);
}

TEST_F(MachineTest, RealRetraceComesSixtyTimesASecondAndReadsWaitForIt) {
    // A fifth of a second on a clock of the test's own (a microsecond a reading): 12 frames
    // begin. A read that would repeat the last state sleeps until it changes, so every read
    // shows the other state, and the time between the reads says how long each state lasted.
    pctest::ManualClock clock(m->clock_origin_ns, 1000);
    const uint64_t start = clock.now();
    uint64_t now = start, last = start, in_retrace_ns = 0;
    int reads = 0, repeats = 0;
    uint8_t previous = inp(0x3DA) & 0x08;
    do {
        uint8_t state = inp(0x3DA) & 0x08;
        now = clock.now();
        if (state == previous) ++repeats;
        if (previous != 0) in_retrace_ns += now - last;
        previous = state;
        last = now;
        ++reads;
    } while (now - start < 200000000ull);
    EXPECT_GE(m->retrace_starts, 12u);
    EXPECT_LE(m->retrace_starts, 13u);
    EXPECT_LE(reads, 30) << "reads of an unchanged state wait instead of spinning";
    EXPECT_EQ(repeats, 0) << "each read shows the state after the last one";
    EXPECT_GT(in_retrace_ns, 0u);
    EXPECT_LT(in_retrace_ns, (now - start) / 4) << "the retrace is a small part of each frame";
}

TEST_F(MachineTest, BusObserverSeesPortsAndGraphicsMemoryInOrder) {
    set_mode(0x0012);
    std::vector<pc::BusEvent> events;
    pc::set_bus_observer(
        [](const pc::BusEvent& e, void* ctx) {
            static_cast<std::vector<pc::BusEvent>*>(ctx)->push_back(e);
        },
        &events);
    outpw(0x3CE, 0x8008);
    outp(0x3CE, 4);
    poke(0xA000, 5, 0xFF);
    peek(0xA000, 5);
    poke(0xB800, 0, 'x');  // not reported
    pc::set_bus_observer(nullptr, nullptr);
    poke(0xA000, 6, 0xFF);

    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, pc::BusEventKind::port_out_word);
    EXPECT_EQ(events[0].value, 0x8008);
    EXPECT_EQ(events[1].kind, pc::BusEventKind::port_out);
    EXPECT_EQ(events[2].kind, pc::BusEventKind::memory_write);
    EXPECT_EQ(events[2].offset, 5);
    EXPECT_EQ(events[3].kind, pc::BusEventKind::memory_read);
    EXPECT_EQ(events[3].value, 0x80) << "bit mask 80h let one bit through";
}

// planar_pixel_write against the four accesses it stands for, each on a machine of its own
// from the same start: the same planes, latches, registers and screen memory afterwards, on
// the direct path (the state the drawing programs leave) and wherever the device state sends
// it the long way.

struct PixelDeviceState {
    const char* name;
    uint16_t mode;
    uint8_t mode_register, rotate, map_mask, enable_set_reset;
};

void expect_same_device(const pc::Machine& got, const pc::Machine& want) {
    expect_same_memory(got, want);
    EXPECT_EQ(got.sequencer_index, want.sequencer_index);
    EXPECT_EQ(got.video_generation, want.video_generation);
}

TEST(PlanarPixelWrite, LeavesTheDeviceAsTheFourAccessesDo) {
    const PixelDeviceState states[] = {
        {"the drawing programs' state", 0x12, 0x00, 0x00, 0x0F, 0x0F},
        {"after a mode set", 0x12, 0x00, 0x00, 0x0F, 0x00},
        {"read mode 1", 0x12, 0x08, 0x00, 0x0F, 0x0F},
        {"write mode 1", 0x12, 0x01, 0x00, 0x0F, 0x0F},
        {"write mode 2", 0x12, 0x02, 0x00, 0x0F, 0x0F},
        {"write mode 3", 0x12, 0x03, 0x00, 0x0F, 0x0F},
        {"rotated by 3", 0x12, 0x00, 0x03, 0x0F, 0x0F},
        {"function XOR", 0x12, 0x00, 0x18, 0x0F, 0x0F},
        {"two planes enabled", 0x12, 0x00, 0x00, 0x05, 0x0F},
        {"linear mode 13h", 0x13, 0x00, 0x00, 0x0F, 0x0F},
        {"text mode 03h", 0x03, 0x00, 0x00, 0x0F, 0x0F},
    };
    pc::Machine* const general = pc::create_private_machine();
    pc::Machine* const direct = pc::create_private_machine();
    std::mt19937 random(6120);
    for (const PixelDeviceState& st : states) {
        SCOPED_TRACE(st.name);
        for (pc::Machine* m : {general, direct}) {
            pc::attach_machine(m);
            int10(st.mode);
        }
        // The same memory and registers on both.
        for (int i = 0; i < 4 * 1024; ++i) {
            const uint16_t a = static_cast<uint16_t>(random());
            const int p = static_cast<int>(random() % 4);
            general->planes[p][a] = direct->planes[p][a] = static_cast<uint8_t>(random());
            general->linear[a] = direct->linear[a] = static_cast<uint8_t>(random());
        }
        for (pc::Machine* m : {general, direct}) {
            pc::attach_machine(m);
            gc_write(5, st.mode_register);
            gc_write(3, st.rotate);
            gc_write(1, st.enable_set_reset);
            outp(0x3C4, 2);
            outp(0x3C5, st.map_mask);
        }
        // Runs of pixels along a byte as a pass makes them, and single pixels anywhere with any
        // mask and any colour byte.
        for (int pixel = 0; pixel < 400; ++pixel) {
            const bool run = pixel < 200;
            const uint16_t offset = run ? static_cast<uint16_t>(1000 + pixel / 8) : static_cast<uint16_t>(random());
            const uint8_t mask = run ? static_cast<uint8_t>(0x80 >> (pixel & 7)) : static_cast<uint8_t>(random());
            const uint8_t color = static_cast<uint8_t>(run ? random() % 16 : random());
            pc::attach_machine(general);
            gc_write(8, mask);
            gc_write(0, color);
            gc_write(1, 0x0F);
            poke(0xA000, offset, peek(0xA000, offset));
            pc::attach_machine(direct);
            pc::planar_pixel_write(offset, mask, color);
        }
        expect_same_device(*direct, *general);
    }
}

TEST(PlanarPixelWrite, AnObserverSeesTheFourAccesses) {
    pc::attach_machine(pc::create_private_machine());
    int10(0x12);
    std::vector<pc::BusEvent> events;
    pc::set_bus_observer(
        [](const pc::BusEvent& e, void* log) { static_cast<std::vector<pc::BusEvent>*>(log)->push_back(e); }, &events);
    pc::planar_pixel_write(160, 0x10, 5);
    pc::set_bus_observer(nullptr, nullptr);
    ASSERT_EQ(events.size(), 5u);
    const uint16_t words[3] = {0x1008, 0x0500, 0x0F01};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)].kind, pc::BusEventKind::port_out_word);
        EXPECT_EQ(events[static_cast<size_t>(i)].segment_or_port, 0x3CE);
        EXPECT_EQ(events[static_cast<size_t>(i)].value, words[i]);
    }
    EXPECT_EQ(events[3].kind, pc::BusEventKind::memory_read);
    EXPECT_EQ(events[4].kind, pc::BusEventKind::memory_write);
    EXPECT_EQ(events[4].offset, 160);
}

}  // namespace
