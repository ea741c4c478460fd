/*
 * Checks the graphics calls by their effect on an emulated machine rather than by what they
 * return. Each test gets a new machine from the fixture, attaches it, draws through the
 * pc::graph_* calls and then reads the result back from a screen snapshot or straight from text
 * memory. Drawing needs a successful graph_open first; the last test covers what happens when that
 * open fails.
 */
#include "pc/graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/model/font.h"
#include "pc/model/machine.h"
#include "pc/model/display.h"

namespace {

class Graph : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared, so that what a death test's child writes can be read here afterwards.
        m_ = pc::create_shared_machine(nullptr);
        ASSERT_NE(m_, nullptr);
        pc::attach_machine(m_);
    }
    // Also runs after a test that has closed graphics itself or never got it open, so graph_close
    // has to accept both.
    void TearDown() override { pc::graph_close(); }

    // Returns a copy, so an earlier picture can still be compared after the screen is cleared and
    // redrawn. Fails the test if the machine is in text mode.
    std::vector<uint8_t> pixels() {
        static pc::Screen s;
        pc::take_snapshot(*m_, s);
        EXPECT_FALSE(s.text);
        return std::vector<uint8_t>(s.pixels, s.pixels + 640 * 480);
    }
    static uint8_t at(const std::vector<uint8_t>& p, int x, int y) { return p[static_cast<size_t>(y * 640 + x)]; }
    static int count(const std::vector<uint8_t>& p, uint8_t colour) {
        int n = 0;
        for (uint8_t c : p) n += c == colour;
        return n;
    }
    // Rows count from 0. Each cell takes two bytes, and only the first, the character, is read;
    // the colour byte is skipped.
    std::string text_row(int row) {
        std::string s;
        for (int col = 0; col < pc::kTextColumns; ++col) {
            s += static_cast<char>(m_->text_memory[row * pc::kTextRowBytes + col * 2]);
        }
        return s;
    }

    pc::Machine* m_ = nullptr;
};

TEST_F(Graph, OpensMode12hWhiteAndClosesBackToClearedTextMode) {
    ASSERT_EQ(pc::graph_open(), 0);
    EXPECT_EQ(m_->mode.number, 0x12);
    EXPECT_EQ(m_->mode.width, 640);
    EXPECT_EQ(m_->mode.height, 480);
    EXPECT_EQ(m_->mode.colors, 16);
    // A line of one point, drawn before any colour is set, shows the colour that opening leaves in
    // force.
    pc::graph_line(0, 0, 0, 0);
    EXPECT_EQ(at(pixels(), 0, 0), 15);
    pc::graph_close();
    EXPECT_EQ(m_->mode.number, 3);
    EXPECT_EQ(m_->mode.memory, pc::VideoMemory::text);
    EXPECT_EQ(text_row(0), std::string(80, ' '));
}

TEST_F(Graph, LinesIncludeBothEndsAndAreClippedToTheScreen) {
    ASSERT_EQ(pc::graph_open(), 0);
    pc::graph_set_color(4);
    pc::graph_line(-10, 5, 700, 5);  // the whole of row 5
    pc::graph_line(3, 470, 3, 900);  // column 3 from row 470 down
    pc::graph_line(10, 10, 13, 12);  // a short slope
    pc::graph_line(-5, -5, -1, 700); // wholly off the screen
    std::vector<uint8_t> p = pixels();
    for (int x = 0; x < 640; ++x) ASSERT_EQ(at(p, x, 5), 4) << x;
    for (int y = 470; y < 480; ++y) ASSERT_EQ(at(p, 3, y), 4) << y;
    EXPECT_EQ(at(p, 10, 10), 4);
    EXPECT_EQ(at(p, 13, 12), 4);
    // Row 5 gives 640, rows 470 to 479 give 10, and the slope 4, one for each x from 10 to 13. The
    // three don't overlap, so a pixel from the off-screen line would raise the sum.
    EXPECT_EQ(count(p, 4), 640 + 10 + 4);
}

// A segment and the same line drawn from far beyond both screen edges (a whole multiple of
// the segment on each side) light the same pixels along the segment.
TEST_F(Graph, ClippingDoesNotMoveThePixelsOfALine) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{100, 50, 301, 120}, {600, 20, 20, 470}, {300, 10, 330, 400}, {5, 479, 639, 0}};
    ASSERT_EQ(pc::graph_open(), 0);
    for (const Case& c : cases) {
        int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
        // Keeps the stretched ends within int16_t: the first case has dx 201, so k is 149 and x
        // runs from -29849 to 30250.
        int k = 30000 / std::max(std::abs(dx), std::abs(dy));
        pc::graph_clear();
        pc::graph_line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                       static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
        std::vector<uint8_t> alone = pixels();
        pc::graph_clear();
        pc::graph_line(static_cast<int16_t>(c.x1 - k * dx), static_cast<int16_t>(c.y1 - k * dy),
                       static_cast<int16_t>(c.x2 + k * dx), static_cast<int16_t>(c.y2 + k * dy));
        std::vector<uint8_t> long_line = pixels();
        int x_lo = std::min(c.x1, c.x2), x_hi = std::max(c.x1, c.x2);
        int y_lo = std::min(c.y1, c.y2), y_hi = std::max(c.y1, c.y2);
        // Only the segment's own box is compared, as the long line goes on beyond it.
        for (int y = y_lo; y <= y_hi; ++y)
            for (int x = x_lo; x <= x_hi; ++x)
                ASSERT_EQ(at(alone, x, y), at(long_line, x, y)) << c.x1 << "," << c.y1 << " @" << x << "," << y;
        // One pixel per step along the longer axis: 202 for the first case.
        EXPECT_EQ(count(alone, 15), std::max(std::abs(dx), std::abs(dy)) + 1);
    }
}

TEST_F(Graph, TextUsesThe8x8FontAndClearEmptiesTheScreen) {
    ASSERT_EQ(pc::graph_open(), 0);
    pc::graph_set_color(14);
    pc::graph_text(10, 470, "AB");
    std::vector<uint8_t> p = pixels();
    for (int ch = 0; ch < 2; ++ch)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                bool on = (pc::font_8x8[static_cast<uint8_t>('A' + ch)][row] & (0x80 >> col)) != 0;
                ASSERT_EQ(at(p, 10 + ch * 8 + col, 470 + row), on ? 14 : 0) << ch << row << col;
            }
    // Blank glyphs would pass the loop above, so some lit pixels are required.
    EXPECT_GT(count(p, 14), 10);
    pc::graph_text(636, 476, "W");  // clipped at the corner, no fault
    pc::graph_clear();
    EXPECT_EQ(count(pixels(), 0), 640 * 480);
}

TEST_F(Graph, DrawingWithoutAnAdapterEndsWithTheLibrarysMessage) {
    m_->adapter_present = 0;
    EXPECT_LT(pc::graph_open(), 0);
    EXPECT_EQ(m_->mode.number, 3);
    // The call ends the process, so it runs in a child; the message goes to the shared text
    // memory, where the next line reads it, and the empty pattern leaves standard error unchecked.
    EXPECT_EXIT(pc::graph_text(10, 470, "x"), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(text_row(0).substr(0, 40), "Graphics error: graphics not initialized");
}

}  // namespace
