// The stretch writes (a BIOS pixel stretch, a planar stretch, a copy into memory) against the
// single operations they stand for, each on a machine of its own from the same start: the same
// video memory, registers and latches afterwards, in every mode and device state.
#include <algorithm>
#include <random>
#include <vector>

#include "machine_fixture.h"
#include "pc/model/video_modes.h"

namespace {

// Holds each stretch write to the loop of single writes it stands for. Pair has two machines:
// start gives both the same mode and memory, a test attaches one for the loop and the other for
// the single stretch call, and expect_same compares them. Memory is not refilled between the
// stretches of one mode or state, so each works on what the former left. The random generators
// have fixed seeds, so a failure comes back on the next run. The last test compares no machines,
// but looks at the bus accesses of one stretch.
struct Pair {
    pc::Machine* one_by_one = pc::create_private_machine();
    pc::Machine* stretch = pc::create_private_machine();

    // The same mode and the same random memory on both.
    void start(uint16_t ax, uint16_t bx, std::mt19937& random) {
        for (pc::Machine* m : {one_by_one, stretch}) {
            pc::attach_machine(m);
            int10(ax, bx);
        }
        // Written straight into the arrays, so that neither write mode nor map mask changes the
        // bytes. An address may be drawn twice; both machines get the same writes in the same
        // order and stay equal.
        for (int i = 0; i < 8 * 1024; ++i) {
            const uint32_t a = random() % pc::kPlaneSize;
            const int p = static_cast<int>(random() % 4);
            const uint8_t v = static_cast<uint8_t>(random());
            one_by_one->planes[p][a] = stretch->planes[p][a] = v;
            one_by_one->linear[a] = stretch->linear[a] = v;
        }
        // Steps of 1 to 64 bytes, so about one byte in 32 gets a random value; the 1 keeps the
        // loop moving when the remainder is 0.
        for (size_t i = 0; i < sizeof one_by_one->bios_pixels; i += 1 + random() % 64) {
            one_by_one->bios_pixels[i] = stretch->bios_pixels[i] = static_cast<uint8_t>(random());
        }
    }

    // Everything the pixel operations touch; the generation only in that it moved or not.
    void expect_same(uint32_t generation_before) const {
        const pc::Machine& a = *stretch;
        const pc::Machine& b = *one_by_one;
        expect_same_memory(a, b);
        EXPECT_TRUE(std::equal(a.bios_pixels, a.bios_pixels + sizeof a.bios_pixels, b.bios_pixels))
            << "the BIOS pixels differ";
        // With a count of 0 the loop makes no call and its generation stands still, so the stretch
        // must not move its own either.
        EXPECT_EQ(a.video_generation != generation_before, b.video_generation != generation_before)
            << "a change is announced by both or by neither";
    }
};

std::vector<uint8_t> random_colors(std::mt19937& random, size_t count, bool with_xor) {
    std::vector<uint8_t> colors(count);
    for (uint8_t& c : colors) {
        c = static_cast<uint8_t>(random());
        // Function 0Ch reads bit 7 of the colour as its XOR flag. Cleared, C5h becomes 45h and the
        // pixel replaces what was there.
        if (!with_xor) c &= 0x7F;
    }
    return colors;
}

TEST(PixelStretch, BiosStretchIsFunction0ChPixelByPixelInEveryMode) {
    Pair pair;
    std::mt19937 random(33);
    for (const pc::VideoModeInfo& mode : pc::adapter_modes()) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << mode.ax << " " << mode.bx);
        pair.start(mode.ax, mode.bx, random);
        // Whole rows, stretches inside a row, stretches running off the right edge and rows
        // below the screen; with and without the XOR bit.
        struct Stretch {
            unsigned column, row, count;
        };
        const unsigned w = mode.width, h = mode.height;
        // {w - 5, 3, 12} has five pixels on the screen and seven past the edge, {w + 3, 5, 8}
        // starts past it, and {9, 4, 0} writes nothing.
        const Stretch stretches[] = {{0, 0, w},          {0, h - 1, w},   {1, 1, 7},         {3, 2, 1},
                                     {w / 2, h / 2, 77}, {w - 5, 3, 12},  {0, h, 20},        {w - 1, h - 1, 1},
                                     {9, 4, 0},          {w + 3, 5, 8},   {65530, 6, 12},    {0, 7, w + 40}};
        for (bool with_xor : {false, true}) {
            for (const Stretch& s : stretches) {
                const std::vector<uint8_t> colors = random_colors(random, s.count, with_xor);
                const uint32_t generation = pair.one_by_one->video_generation;
                // The loop and the stretch may raise the generation by different amounts, so the
                // two are levelled before each round; one starting number then serves both
                // machines.
                pair.stretch->video_generation = generation;
                pc::attach_machine(pair.one_by_one);
                for (unsigned i = 0; i < s.count; ++i) {
                    // The column is cut to the sixteen bits of CX: from 65530, twelve pixels go to
                    // columns 65530 to 65535 and then 0 to 5. The stretch has to wrap in the same
                    // way.
                    int10(static_cast<uint16_t>(0x0C00 | colors[i]), 0, static_cast<uint16_t>(s.column + i),
                          static_cast<uint16_t>(s.row));
                }
                pc::attach_machine(pair.stretch);
                pc::write_pixel_stretch(static_cast<uint16_t>(s.column), static_cast<uint16_t>(s.row), colors.data(),
                                        static_cast<uint16_t>(s.count));
                pair.expect_same(generation);
            }
        }
    }
}

// A video mode and the values put into graphics controller registers 5 (mode) and 3 (rotate and
// function) and into the sequencer's map mask before the stretches run.
struct DeviceState {
    const char* name;
    uint16_t mode;
    uint8_t mode_register, rotate, map_mask;
};

TEST(PixelStretch, PlanarStretchIsPlanarPixelWritePixelByPixel) {
    // Rotate 18h sets both function bits, which is XOR, with a rotate count of 0. Map mask 05h
    // enables planes 0 and 2 only.
    const DeviceState states[] = {
        {"the drawing programs' state", 0x12, 0x00, 0x00, 0x0F},
        {"write mode 2", 0x12, 0x02, 0x00, 0x0F},
        {"function XOR", 0x12, 0x00, 0x18, 0x0F},
        {"two planes enabled", 0x12, 0x00, 0x00, 0x05},
        {"linear mode 13h", 0x13, 0x00, 0x00, 0x0F},
        {"a BIOS-only mode", 0x37, 0x00, 0x00, 0x0F},
    };
    Pair pair;
    std::mt19937 random(3301);
    for (const DeviceState& st : states) {
        SCOPED_TRACE(st.name);
        pair.start(st.mode, 0, random);
        for (pc::Machine* m : {pair.one_by_one, pair.stretch}) {
            pc::attach_machine(m);
            gc_write(5, st.mode_register);
            gc_write(3, st.rotate);
            // Port 3C4h picks sequencer register 2 and 3C5h then writes it, so the index has to go
            // first.
            pc::outp(0x3C4, 2);
            pc::outp(0x3C5, st.map_mask);
        }
        // From every bit of a byte, within a byte, over whole bytes, over the 64 KiB wrap;
        // colours with their high bits set too (the device keeps the low four).
        struct Stretch {
            uint32_t first;
            unsigned count;
        };
        // Pixel 524283 is bit 3 of byte 65535: five of its 30 pixels fill that byte, and the other
        // 25 go on from offset 0.
        const Stretch stretches[] = {{0, 640},  {3, 1},    {5, 2},      {8, 8},    {9, 7},
                                     {1001, 13}, {2047, 300}, {524283, 30}, {38390, 80}, {77, 0}};
        for (const Stretch& s : stretches) {
            SCOPED_TRACE(s.first);
            const std::vector<uint8_t> colors = random_colors(random, s.count, true);
            const uint32_t generation = pair.one_by_one->video_generation;
            pair.stretch->video_generation = generation;
            pc::attach_machine(pair.one_by_one);
            for (unsigned i = 0; i < s.count; ++i) {
                const uint32_t index = s.first + i;
                // The single write takes a mask with the leftmost pixel in the top bit, the
                // stretch below a bit number. Pixel 1001 is offset 125 with mask 40h here, and
                // offset 125 with bit 1 there.
                pc::planar_pixel_write(static_cast<uint16_t>(index >> 3), static_cast<uint8_t>(0x80u >> (index & 7)),
                                       colors[i]);
            }
            pc::attach_machine(pair.stretch);
            pc::planar_pixel_stretch_write(static_cast<uint16_t>(s.first >> 3), static_cast<uint8_t>(s.first & 7),
                                           colors.data(), static_cast<uint16_t>(s.count));
            pair.expect_same(generation);
        }
    }
}

TEST(PixelStretch, PokeStretchIsPokeByteByByte) {
    Pair pair;
    std::mt19937 random(3302);
    struct Case {
        uint16_t mode, segment, offset;
        unsigned count;
    };
    // The linear screen (direct), across the 64 KiB wrap, the planar window, the text screen.
    const Case cases[] = {{0x13, 0xA000, 0, 320},    {0x13, 0xA000, 63990, 20}, {0x13, 0xA000, 65530, 12},
                          {0x13, 0xA000, 5, 0},      {0x12, 0xA000, 100, 40},   {0x03, 0xB800, 0, 160},
                          {0x37, 0xA000, 0, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.segment << ":" << c.offset);
        pair.start(c.mode, 0, random);
        const std::vector<uint8_t> bytes = random_colors(random, c.count, true);
        const uint32_t generation = pair.one_by_one->video_generation;
        pair.stretch->video_generation = generation;
        pc::attach_machine(pair.one_by_one);
        for (unsigned i = 0; i < c.count; ++i) pc::poke(c.segment, static_cast<uint16_t>(c.offset + i), bytes[i]);
        pc::attach_machine(pair.stretch);
        pc::poke_stretch(c.segment, c.offset, bytes.data(), static_cast<uint16_t>(c.count));
        pair.expect_same(generation);
        // expect_same leaves the text memory out, and the B800h case writes there, so it is
        // compared here.
        EXPECT_TRUE(std::equal(pair.stretch->text_memory, pair.stretch->text_memory + pc::kTextMemorySize,
                               pair.one_by_one->text_memory));
    }
}

TEST(PixelStretch, AnObserverSeesEveryPixelsAccesses) {
    pc::attach_machine(pc::create_private_machine());
    int10(0x12);
    std::vector<pc::BusEvent> events;
    // Set after the mode call, so that the log holds the stretch alone. The lambda captures
    // nothing and reaches the log through the pointer given with it.
    pc::set_bus_observer(
        [](const pc::BusEvent& e, void* log) { static_cast<std::vector<pc::BusEvent>*>(log)->push_back(e); }, &events);
    const uint8_t colors[3] = {1, 2, 3};
    pc::planar_pixel_stretch_write(160, 6, colors, 3);
    // Taken off before the assertion, which may leave the test at once: the observer must not
    // outlive the local vector it writes to.
    pc::set_bus_observer(nullptr, nullptr);
    // Five accesses for each of three pixels. A fatal check, because the loop below indexes up to
    // event 14.
    ASSERT_EQ(events.size(), 15u);
    // From byte 160, bit 6, the pixels are bits 6 and 7 of that byte and bit 0 of the next: masks
    // 02h, 01h and 80h.
    const uint16_t masks[3] = {0x02, 0x01, 0x80};
    const uint16_t offsets[3] = {160, 160, 161};
    for (size_t i = 0; i < 3; ++i) {
        // A word write carries the register index in its low byte and the value in its high byte:
        // mask 02h for register 8 gives 0208h, and colour 3 for register 0 gives 0300h.
        EXPECT_EQ(events[5 * i].value, masks[i] << 8 | 0x08);
        EXPECT_EQ(events[5 * i + 1].value, colors[i] << 8);
        EXPECT_EQ(events[5 * i + 4].kind, pc::BusEventKind::memory_write);
        EXPECT_EQ(events[5 * i + 4].offset, offsets[i]);
    }
}

}  // namespace
