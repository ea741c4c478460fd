// The frame conversion: what each mode's memory looks like as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/bios.h"
#include "pc/model/font.h"
#include "pc/model/machine.h"
#include "pc/model/display.h"
#include "pc/model/render.h"

namespace {

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        m_ = pc::create_private_machine();
        pc::attach_machine(m_);
        rgb_.resize(pc::kMaxScreenWidth * pc::kMaxScreenHeight);
        indices_.resize(pc::kMaxScreenWidth * pc::kMaxScreenHeight);
    }
    // The colour indices of a snapshot; false in text mode.
    bool indices() {
        pc::take_snapshot(*m_, screen_);
        if (screen_.text) return false;
        std::copy(screen_.pixels, screen_.pixels + screen_.width * screen_.height, indices_.begin());
        return true;
    }
    // The picture of a snapshot.
    void rgb(int* w, int* h, bool cursor_on) {
        pc::take_snapshot(*m_, screen_);
        pc::render_rgb(screen_, rgb_.data(), cursor_on);
        *w = screen_.width;
        *h = screen_.height;
    }
    void set_mode(uint16_t ax, uint16_t bx = 0) {
        pc::Registers r;
        r.ax = ax;
        r.bx = bx;
        pc::int10(r);
    }
    void put_pixel(int x, int y, uint8_t colour) {
        pc::Registers r;
        r.ax = static_cast<uint16_t>(0x0C00 | colour);
        r.cx = static_cast<uint16_t>(x);
        r.dx = static_cast<uint16_t>(y);
        pc::int10(r);
    }
    uint8_t get_pixel(int x, int y) {
        pc::Registers r;
        r.ax = 0x0D00;
        r.cx = static_cast<uint16_t>(x);
        r.dx = static_cast<uint16_t>(y);
        pc::int10(r);
        return r.al();
    }
    uint32_t palette_rgb(uint8_t i) const {
        const uint8_t* c = m_->palette[i];
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    }
    // The text screen's cell (0-based) as character and attribute.
    void put_cell(int col, int row, uint8_t ch, uint8_t attr) {
        m_->text_memory[row * pc::kTextRowBytes + col * 2] = ch;
        m_->text_memory[row * pc::kTextRowBytes + col * 2 + 1] = attr;
    }
    uint32_t at(int x, int y, int width) const {
        return rgb_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    pc::Machine* m_ = nullptr;
    std::vector<uint32_t> rgb_;
    std::vector<uint8_t> indices_;
    pc::Screen screen_;
};

// The 16 text colours as the screen shows them.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kBrown = 0xAA5500, kGrey = 0xAAAAAA,
                   kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

struct ModeCase {
    uint16_t ax, bx;
    int width, height, colors;
};

// Every graphics mode of the adapter, through each kind of memory.
const ModeCase kModes[] = {
    {0x04, 0, 320, 200, 4},     {0x05, 0, 320, 200, 4},     {0x06, 0, 640, 200, 2},
    {0x0D, 0, 320, 200, 16},    {0x0E, 0, 640, 200, 16},    {0x0F, 0, 640, 350, 2},
    {0x10, 0, 640, 350, 16},    {0x11, 0, 640, 480, 2},     {0x12, 0, 640, 480, 16},
    {0x13, 0, 320, 200, 256},   {0x51, 0, 640, 480, 16},    {0x52, 0, 800, 560, 16},
    {0x70, 0x02, 800, 600, 16}, {0x70, 0x13, 512, 480, 256}, {0x70, 0x15, 640, 350, 256},
    {0x5E, 0, 640, 400, 256},   {0x5F, 0, 640, 480, 256},   {0x58, 0, 800, 600, 16},
    {0x50, 0, 640, 480, 16},    {0x2D, 0, 640, 350, 256},   {0x2E, 0, 640, 480, 256},
    {0x27, 0, 720, 512, 16},    {0x2F, 0, 720, 512, 256},   {0x29, 0, 800, 600, 16},
    {0x30, 0, 800, 600, 256},   {0x36, 0, 960, 720, 16},    {0x37, 0, 1024, 768, 16},
    {0x41, 0, 640, 200, 16},    {0x48, 0, 640, 400, 2},     {0x42, 0, 640, 400, 16},
};

// In every mode the picture shows, pixel for pixel, the colour the BIOS reads back, through
// the mode's palette: corners, edges, a diagonal and scattered pixels in all colours.
TEST_F(Render, EveryGraphicsModeShowsWhatTheBiosReadsBack) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.ax << "/" << c.bx);
        set_mode(c.ax, c.bx);
        ASSERT_EQ(m_->mode.width, c.width);
        ASSERT_EQ(m_->mode.height, c.height);
        int w = c.width, h = c.height;
        uint32_t k = 1;
        for (int y = 0; y < h; ++y) {
            put_pixel(y * w / h, y, static_cast<uint8_t>(1 + y % (c.colors - 1)));
            put_pixel(0, y, static_cast<uint8_t>(c.colors - 1));
            put_pixel(w - 1, y, static_cast<uint8_t>(y % c.colors));
        }
        for (int x = 0; x < w; x += 3, k = k * 5 + 1) {
            put_pixel(x, static_cast<int>((k & 0x7FFF) % static_cast<uint32_t>(h)),
                      static_cast<uint8_t>(k % static_cast<uint32_t>(c.colors)));
            put_pixel(x, h - 1, static_cast<uint8_t>(x % c.colors));
        }
        ASSERT_TRUE(indices());
        int rw = 0, rh = 0;
        rgb(&rw, &rh, true);
        ASSERT_EQ(rw, w);
        ASSERT_EQ(rh, h);
        int wrong = 0;
        for (int y = 0; y < h && wrong < 5; ++y) {
            for (int x = 0; x < w && wrong < 5; ++x) {
                uint8_t expected = get_pixel(x, y);
                uint8_t got = indices_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                if (got != expected || at(x, y, w) != palette_rgb(expected)) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": index " << int(got)
                                  << " rgb " << std::hex << at(x, y, w) << ", expected index "
                                  << std::dec << int(expected);
                    ++wrong;
                }
            }
        }
    }
}

// Planar memory as a program writes it directly: plane p holds bit p, bit 7 is leftmost,
// offsets run on from row to row.
TEST_F(Render, PlanarBitsMakeTheColour) {
    set_mode(0x12);
    // Pixel (3, 2) of the 640-wide screen is byte 160, mask 10h; colour 11 = planes 0, 1, 3.
    m_->planes[0][160] = m_->planes[1][160] = m_->planes[3][160] = 0x10;
    // The last pixel: byte 38399, mask 01h, colour 4.
    m_->planes[2][38399] = 0x01;
    ASSERT_TRUE(indices());
    EXPECT_EQ(indices_[2 * 640 + 3], 11);
    EXPECT_EQ(indices_[2 * 640 + 2], 0);
    EXPECT_EQ(indices_[2 * 640 + 4], 0);
    EXPECT_EQ(indices_[640 * 480 - 1], 4);
    EXPECT_EQ(indices_[640 * 480 - 2], 0);

    // A 2-colour planar mode shows plane 0 as black and white.
    set_mode(0x11);
    m_->planes[0][0] = 0x80;
    m_->planes[1][0] = 0x40;
    ASSERT_TRUE(indices());
    EXPECT_EQ(indices_[0], 1);
    EXPECT_EQ(indices_[1], 0);
    int w = 0, h = 0;
    rgb(&w, &h, false);
    EXPECT_EQ(at(0, 0, w), kWhite);
    EXPECT_EQ(at(1, 0, w), kBlack);
}

TEST_F(Render, LinearScreenIsOneBytePerPixel) {
    set_mode(0x13);
    m_->linear[0] = 0x0E;
    m_->linear[63999] = 0x28;
    int w = 0, h = 0;
    rgb(&w, &h, false);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    EXPECT_EQ(at(0, 0, w), kYellow);
    EXPECT_EQ(at(319, 199, w), palette_rgb(0x28));
    EXPECT_EQ(at(1, 0, w), kBlack);
}

TEST_F(Render, TextCellsShowGlyphsInTheirColours) {
    // Yellow on blue, with the blink bit: shown steady, background from bits 4-6 only.
    put_cell(79, 24, 0x9C, 0x9E);
    put_cell(0, 0, 0xDB, 0x06);  // full block in brown on black
    EXPECT_FALSE(indices());
    int w = 0, h = 0;
    rgb(&w, &h, false);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    const uint8_t* glyph = pc::font_8x16[0x9C];
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = (glyph[y] & (0x80 >> x)) != 0;
            lit += on;
            ASSERT_EQ(at(632 + x, 384 + y, w), on ? kYellow : kBlue) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 10);  // the glyph has ink
    EXPECT_EQ(at(0, 0, w), kBrown);
    EXPECT_EQ(at(7, 15, w), kBrown);
    EXPECT_EQ(at(8, 0, w), kBlack);  // a blank cell of attribute 0
}

// The cursor covers the lines of its shape in the cell's foreground colour: shapes of an
// 8-line cell (the BIOS's 06h/07h) are stretched to 16 lines; start > end hides it.
TEST_F(Render, CursorShapes) {
    struct Case {
        uint8_t start, end;
        int first, last;  // -1: hidden
    } cases[] = {
        {6, 7, 12, 15}, {11, 12, 11, 12}, {0, 7, 0, 15}, {0, 15, 0, 15},
        {15, 0, -1, -1}, {0x20, 0x07, -1, -1}, {14, 31, 14, 15},
    };
    for (int row = 0; row < pc::kTextRows; ++row)
        for (int col = 0; col < pc::kTextColumns; ++col) put_cell(col, row, ' ', 0x17);  // grey on blue
    m_->cursor_column = 5;
    m_->cursor_row = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << int(c.start) << "-" << int(c.end));
        m_->cursor_start = c.start;
        m_->cursor_end = c.end;
        int w = 0, h = 0;
        rgb(&w, &h, true);
        for (int y = 0; y < 16; ++y) {
            bool on = c.first >= 0 && y >= c.first && y <= c.last;
            EXPECT_EQ(at(40, 48 + y, w), on ? kGrey : kBlue) << "line " << y;
            EXPECT_EQ(at(47, 48 + y, w), on ? kGrey : kBlue) << "line " << y;
        }
        EXPECT_EQ(at(48, 48 + 15, w), kBlue);  // the next cell is untouched
        // The blink phase without the cursor.
        rgb(&w, &h, false);
        EXPECT_EQ(at(40, 48 + 15, w), kBlue);
    }
}

// A mode state that no BIOS sets (a corrupted shared machine) is bounded, never overrun.
TEST_F(Render, ImpossibleModeStateStaysInBounds) {
    m_->mode.memory = pc::VideoMemory::planar;
    m_->mode.width = 4000;
    m_->mode.height = 3000;
    int w = 0, h = 0;
    rgb(&w, &h, true);
    EXPECT_EQ(w, pc::kMaxScreenWidth);
    EXPECT_EQ(h, pc::kMaxScreenHeight);
    m_->mode.memory = pc::VideoMemory::linear;
    EXPECT_TRUE(indices());
    m_->mode.memory = pc::VideoMemory::bios_only;
    EXPECT_TRUE(indices());
    m_->mode.memory = static_cast<pc::VideoMemory>(9);  // nothing mapped: black
    rgb_[0] = 0x123456;
    rgb(&w, &h, true);
    EXPECT_EQ(rgb_[0], kBlack);
    // The cursor far off the screen is not drawn.
    m_->mode.memory = pc::VideoMemory::text;
    m_->cursor_column = 200;
    m_->cursor_row = 200;
    m_->cursor_start = 0;
    m_->cursor_end = 15;
    rgb(&w, &h, true);
    EXPECT_EQ(w, 640);
}

}  // namespace
