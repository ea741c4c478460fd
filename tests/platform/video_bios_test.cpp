// The video BIOS: mode sets, pixels in every mode, cursor, teletype output, palettes.
#include <cstring>
#include <iterator>

#include "machine_fixture.h"
#include "pc/bus.h"
#include "pc/model/font.h"
#include "pc/model/video_modes.h"

namespace {

using pc::VideoModeInfo;

// Every mode of the adapter as a mode set leaves it: its memory, size, colours and the glyph
// height of teletype output (8 lines up to 200 rows, 14 at 350, 16 from 400).
struct KnownMode {
    // bx matters for AX=70h, where it picks the extended mode; the other rows leave it 0.
    uint16_t ax, bx;
    pc::VideoMemory memory;
    int width, height, colors, char_height;
};
constexpr pc::VideoMemory kText = pc::VideoMemory::text, kPlanar = pc::VideoMemory::planar,
                          kLinear = pc::VideoMemory::linear, kBios = pc::VideoMemory::bios_only;
constexpr KnownMode kKnownModes[] = {
    {0x03, 0, kText, 640, 400, 16, 16},      {0x02, 0, kText, 640, 400, 16, 16},
    {0x04, 0, kBios, 320, 200, 4, 8},        {0x05, 0, kBios, 320, 200, 4, 8},
    {0x06, 0, kBios, 640, 200, 2, 8},        {0x0D, 0, kPlanar, 320, 200, 16, 8},
    {0x0E, 0, kPlanar, 640, 200, 16, 8},     {0x0F, 0, kPlanar, 640, 350, 2, 14},
    {0x10, 0, kPlanar, 640, 350, 16, 14},    {0x11, 0, kPlanar, 640, 480, 2, 16},
    {0x12, 0, kPlanar, 640, 480, 16, 16},    {0x13, 0, kLinear, 320, 200, 256, 8},
    {0x51, 0, kBios, 640, 480, 16, 16},      {0x52, 0, kBios, 800, 560, 16, 16},
    {0x70, 0x02, kPlanar, 800, 600, 16, 16}, {0x70, 0x13, kBios, 512, 480, 256, 16},
    {0x70, 0x15, kBios, 640, 350, 256, 14},  {0x5E, 0, kBios, 640, 400, 256, 16},
    {0x5F, 0, kBios, 640, 480, 256, 16},     {0x58, 0, kBios, 800, 600, 16, 16},
    {0x50, 0, kBios, 640, 480, 16, 16},      {0x2D, 0, kBios, 640, 350, 256, 14},
    {0x2E, 0, kBios, 640, 480, 256, 16},     {0x27, 0, kBios, 720, 512, 16, 16},
    {0x2F, 0, kBios, 720, 512, 256, 16},     {0x29, 0, kBios, 800, 600, 16, 16},
    {0x30, 0, kBios, 800, 600, 256, 16},     {0x36, 0, kBios, 960, 720, 16, 16},
    {0x37, 0, kBios, 1024, 768, 16, 16},     {0x41, 0, kBios, 640, 200, 16, 8},
    {0x48, 0, kBios, 640, 400, 2, 16},       {0x42, 0, kBios, 640, 400, 16, 16},
};

TEST_F(MachineTest, EveryModeHasItsSizeAndColoursAndKeepsPixels) {
    EXPECT_EQ(pc::adapter_modes().size(), std::size(kKnownModes)) << "a mode of the adapter is not listed here";
    for (const KnownMode& c : kKnownModes) {
        SCOPED_TRACE(testing::Message() << std::hex << "AX=" << c.ax << " BX=" << c.bx);
        set_mode(c.ax, c.bx);
        // For AX=70h the mode's number is the one given in BX: 70h with 02h becomes mode 02h.
        EXPECT_EQ(m->mode.number, c.ax == 0x70 ? c.bx : c.ax);
        EXPECT_EQ(m->mode.memory, c.memory);
        EXPECT_EQ(m->mode.width, c.width);
        EXPECT_EQ(m->mode.height, c.height);
        EXPECT_EQ(m->mode.colors, c.colors);
        EXPECT_EQ(m->mode.char_height, c.char_height);
        if (c.memory == pc::VideoMemory::text) continue;

        // The highest colour uses every bit of a pixel: 15 of 16, 255 of 256.
        const uint8_t top = static_cast<uint8_t>(c.colors - 1);
        // A second colour from the upper half: 16 colours give 9, 4 give 3 and 256 give 129. Two
        // colours need their own case, since 2 / 2 + 1 = 2 would be out of range.
        const uint8_t mid = static_cast<uint8_t>(c.colors == 2 ? 1 : c.colors / 2 + 1);
        put_pixel(0, 0, top);
        put_pixel(c.width - 1, c.height - 1, top);
        put_pixel(c.width / 2, c.height / 3, mid);
        EXPECT_EQ(get_pixel(0, 0), top);
        EXPECT_EQ(get_pixel(c.width - 1, c.height - 1), top);
        EXPECT_EQ(get_pixel(c.width / 2, c.height / 3), mid);
        EXPECT_EQ(get_pixel(1, 0), 0) << "a neighbour stays black";

        put_pixel(c.width, 0, top);  // off the screen: nothing happens
        put_pixel(0, c.height, top);
        EXPECT_EQ(get_pixel(c.width, 0), 0);

        if (c.colors < 256) {  // bit 7 XORs the colour in
            put_pixel(0, 0, static_cast<uint8_t>(0x80 | 1));
            // The pixel still holds top, so 16 colours give 15 ^ 1 = 14 and two colours give 1 ^ 1
            // = 0.
            EXPECT_EQ(get_pixel(0, 0), top ^ 1);
        }
    }
}

// Each mode is set twice, with a mark on the screen and a moved cursor in between. The second set
// asks for the mode already active, so a shortcut for an unchanged mode would leave the mark or
// the cursor behind.
TEST_F(MachineTest, ModeSetClearsTheScreenAlsoWhenTheModeIsUnchanged) {
    for (const VideoModeInfo& c : pc::adapter_modes()) {
        SCOPED_TRACE(testing::Message() << std::hex << "AX=" << c.ax << " BX=" << c.bx);
        set_mode(c.ax, c.bx);
        if (c.memory == pc::VideoMemory::text) {
            // A text cell is two bytes, the character and then its attribute; both are changed so
            // that both must be restored.
            pc::poke(0xB800, 0, 'Q');
            pc::poke(0xB800, 1, 0x4E);
        } else {
            put_pixel(3, 3, 1);
        }
        // DX holds the row in its high byte and the column in its low byte: row 3, column 5, away
        // from the home position checked below.
        video(0x0200, 0, 0, 0x0305);
        set_mode(c.ax, c.bx);
        if (c.memory == pc::VideoMemory::text) {
            EXPECT_EQ(m->text_memory[0], ' ');
            EXPECT_EQ(m->text_memory[1], 0x07);
        } else {
            EXPECT_EQ(get_pixel(3, 3), 0);
        }
        EXPECT_EQ(m->cursor_column, 0);
        EXPECT_EQ(m->cursor_row, 0);
    }
}

TEST_F(MachineTest, UnknownModesAndFunctionsChangeNothing) {
    set_mode(0x0012);
    // This pixel is the witness: a mode set that went through would clear it, even if it ended in
    // mode 12h again.
    put_pixel(1, 1, 9);
    set_mode(0x0070, 0x44);  // no such extended mode
    set_mode(0x0063);
    video(0x4F00);
    EXPECT_EQ(m->mode.number, 0x12);
    EXPECT_EQ(get_pixel(1, 1), 9);
}

TEST_F(MachineTest, ModeSetWithBitSevenKeepsTheMemory) {
    set_mode(0x0012);
    put_pixel(1, 1, 9);
    // 92h is mode 12h with bit 7 (80h) set.
    set_mode(0x0092);
    EXPECT_EQ(get_pixel(1, 1), 9);
}

TEST_F(MachineTest, CursorShapePositionAndModeQuery) {
    video(0x0100, 0, 0x0F00);  // start 15, end 0: hidden
    EXPECT_EQ(m->cursor_start, 15);
    EXPECT_EQ(m->cursor_end, 0);
    // Row 17h = 23 and column 34h = 52; function 03h must return the same word in DX and the shape
    // in CX.
    video(0x0200, 0, 0, 0x1734);
    pc::Registers r = video(0x0300);
    EXPECT_EQ(r.dx, 0x1734);
    EXPECT_EQ(r.cx, 0x0F00);

    set_mode(0x0003);  // a mode set brings back the BIOS's shape and the home position
    r = video(0x0300);
    EXPECT_EQ(r.cx, 0x0607);
    EXPECT_EQ(r.dx, 0x0000);

    // Function 0Fh answers with the mode in AL and the number of text columns in AH.
    r = video(0x0F00);
    EXPECT_EQ(r.al(), 0x03);
    EXPECT_EQ(r.ah(), pc::kTextColumns);
    set_mode(0x0070, 0x02);
    // 800 pixels at 8 per character make 100 columns.
    EXPECT_EQ(video(0x0F00).ah(), 100);
}

// Sends a string through function 0Eh, one call per character, up to the terminating zero. The
// inner cast to uint8_t matters where char is signed: a byte from 80h up would be sign-extended
// and overwrite the function number in AH.
void teletype(const char* text) {
    for (const char* p = text; *p; ++p) {
        pc::Registers r;
        r.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*p));
        pc::int10(r);
    }
}

TEST_F(MachineTest, TeletypeInGraphicsModesDrawsTheGlyphOfTheModesFont) {
    struct Case {
        uint16_t ax;
        int height;
        const uint8_t* glyph;
        uint8_t color;
    };
    const Case cases[] = {
        {0x0012, 16, pc::font_8x16[0x41], 7},
        {0x0010, 14, pc::font_8x14[0x41], 7},
        {0x0013, 8, pc::font_8x8[0x41], 7},
        {0x0006, 8, pc::font_8x8[0x41], 1},  // two colours: the glyph in colour 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "mode " << c.ax);
        set_mode(c.ax);
        // Pixel 15 is the last column of the second cell. In the 16 and 256 colour modes, 3 is
        // neither the glyph's colour nor black, so it would show if the background were left
        // undrawn.
        put_pixel(8 + 7, 0, 3);  // the cell is drawn opaque over what was there
        // The x fills the first cell, so the A must land at pixels 8 to 15, which also checks that
        // the cursor moves on.
        teletype("xA");
        int lit = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 7 of a glyph row is its leftmost pixel.
                bool on = (c.glyph[y] & (0x80 >> x)) != 0;
                lit += on;
                EXPECT_EQ(get_pixel(8 + x, y), on ? c.color : 0) << x << "," << y;
            }
        }
        // Without this a blank glyph would match a black cell and the comparison above would prove
        // nothing.
        EXPECT_GT(lit, 10);
        EXPECT_EQ(m->cursor_column, 2);
    }
}

TEST_F(MachineTest, TeletypeControlsWrapAndScroll) {
    // Text mode keeps each cell's attribute; scrolling blanks the new row with 07h.
    m->text_memory[1] = 0x1E;
    // The bell is counted but takes no cell: the cursor stays at column 1 after the a.
    teletype("a\a");
    EXPECT_EQ(m->text_memory[0], 'a');
    EXPECT_EQ(m->text_memory[1], 0x1E);
    EXPECT_EQ(m->bell_count, 1u);
    // The first backspace goes from column 1 to 0 and the second stays there, so the b replaces
    // the a. The carriage return then resets the column and the line feed moves down one row.
    teletype("\b\bb\r\n");
    EXPECT_EQ(m->text_memory[0], 'b');
    EXPECT_EQ(m->cursor_column, 0);
    EXPECT_EQ(m->cursor_row, 1);

    video(0x0200, 0, 0, 0x184F);  // row 25, column 80
    // Byte 159 of a row is the attribute of column 79 (79 * 2 + 1); the 4Fh lets the cell be
    // recognised after it has moved.
    m->text_memory[24 * pc::kTextRowBytes + 159] = 0x4F;
    teletype("z");
    EXPECT_EQ(m->cursor_row, 24);
    EXPECT_EQ(m->cursor_column, 0);
    // The z is written in the last cell with that cell's attribute, then the cursor wraps past the
    // last row and everything moves up, so the z is now in row 23.
    EXPECT_EQ(m->text_memory[23 * pc::kTextRowBytes + 158], 'z');
    EXPECT_EQ(m->text_memory[23 * pc::kTextRowBytes + 159], 0x4F);
    EXPECT_EQ(m->text_memory[24 * pc::kTextRowBytes + 158], ' ');
    EXPECT_EQ(m->text_memory[24 * pc::kTextRowBytes + 159], 0x07);
    EXPECT_EQ(m->text_memory[0], ' ') << "row 1 scrolled away";

    // Graphics: the pixels move up one text row.
    set_mode(0x0012);
    put_pixel(5, 16 + 3, 12);
    // 480 lines / 16 = 30 rows, so the last one is 29, or 1Dh.
    video(0x0200, 0, 0, 0x1D00);  // the last of 30 rows
    teletype("\n");
    EXPECT_EQ(get_pixel(5, 3), 12);
    EXPECT_EQ(get_pixel(5, 16 + 3), 0);
    EXPECT_EQ(m->cursor_row, 29);
}

TEST_F(MachineTest, DefaultPalettes) {
    // Packs one palette entry as RRGGBB so that it can be compared with a single constant.
    auto rgb = [&](int i) {
        return (m->palette[i][0] << 16) | (m->palette[i][1] << 8) | m->palette[i][2];
    };
    EXPECT_EQ(rgb(1), 0x0000AA);
    EXPECT_EQ(rgb(6), 0xAA5500);
    EXPECT_EQ(rgb(8), 0x555555);
    EXPECT_EQ(rgb(15), 0xFFFFFF);

    set_mode(0x0006);
    EXPECT_EQ(rgb(0), 0x000000);
    EXPECT_EQ(rgb(1), 0xFFFFFF);

    set_mode(0x0005);
    EXPECT_EQ(rgb(0), 0x000000);
    EXPECT_EQ(rgb(3), 0xFFFFFF);

    set_mode(0x0013);
    EXPECT_EQ(rgb(4), 0xAA0000) << "the 16 colours first";
    EXPECT_EQ(rgb(16), 0x000000) << "then greys from black";
    EXPECT_EQ(rgb(31), 0xFFFFFF) << "to white";
    // Red must equal blue and each step must be brighter than the one before, so no two greys are
    // the same.
    for (int i = 17; i < 32; ++i) {
        EXPECT_EQ(m->palette[i][0], m->palette[i][2]);
        EXPECT_GT(m->palette[i][0], m->palette[i - 1][0]);
    }
    // One wheel has 24 entries, with a pure or two-component hue every fourth: blue at 32, magenta
    // at 36, and so on to cyan at 52. The next wheel therefore starts at 32 + 24 = 56.
    EXPECT_EQ(rgb(32), 0x0000FF) << "the wheel starts at blue";
    EXPECT_EQ(rgb(36), 0xFF00FF);
    EXPECT_EQ(rgb(40), 0xFF0000);
    EXPECT_EQ(rgb(44), 0xFFFF00);
    EXPECT_EQ(rgb(48), 0x00FF00);
    EXPECT_EQ(rgb(52), 0x00FFFF);
    EXPECT_GT(m->palette[56][0], 0x60) << "less saturated wheel: no component near 0";
    // 104 = 32 + 3 * 24 is again the blue start of a wheel, the fourth, with its blue below half.
    EXPECT_LT(m->palette[104][2], 0x80) << "darker wheels";
    // Masking with FFh changes nothing only if red and green are both zero, so this entry is pure
    // blue.
    EXPECT_EQ(rgb(104), rgb(104) & 0x0000FF);
    EXPECT_EQ(rgb(255), 0x000000);
}

}  // namespace
