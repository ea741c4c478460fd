// The glyph tables made from the console fonts.
#include <gtest/gtest.h>

#include "pc/model/font.h"

namespace {

template <size_t H>
int lit_rows(const uint8_t (&glyph)[H]) {
    int n = 0;
    for (uint8_t row : glyph) n += row != 0;
    return n;
}

TEST(Fonts, CodePageAndGlyphs) {
    EXPECT_EQ(pc::codepage_unicode[0x9C], 0x0141u) << "L with stroke";
    EXPECT_EQ(pc::codepage_unicode[0x00], 0x0020u);
    EXPECT_EQ(pc::codepage_unicode[0x41], 0x41u);
    EXPECT_EQ(pc::codepage_unicode[0xC4], 0x2500u);

    // Letters, the Polish L, arrows and box drawing are drawn in every height.
    for (int b : {0x41, 0x9C, 0x18, 0x19, 0x1A, 0x1E, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0xB4,
                  0xC3, 0xC9, 0xCD, 0xBA, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xB0, 0xB1, 0xB2, 0xDB}) {
        SCOPED_TRACE(b);
        EXPECT_GT(lit_rows(pc::font_8x16[b]), 0);
        EXPECT_GT(lit_rows(pc::font_8x14[b]), 0);
        EXPECT_GT(lit_rows(pc::font_8x8[b]), 0);
    }
    for (int b : {0x00, 0x20, 0xFF}) EXPECT_EQ(lit_rows(pc::font_8x16[b]), 0) << b;

    // The full block fills every row; the vertical line runs through the whole cell.
    for (uint8_t row : pc::font_8x16[0xDB]) EXPECT_EQ(row, 0xFF);
    for (uint8_t row : pc::font_8x16[0xB3]) EXPECT_NE(row, 0);
}

TEST(Fonts, DoubleAndSingleBoxLinesDiffer) {
    const int pairs[][2] = {{0xCD, 0xC4}, {0xBA, 0xB3}, {0xC9, 0xDA}, {0xBB, 0xBF},
                            {0xC8, 0xC0}, {0xBC, 0xD9}, {0xCC, 0xC3}, {0xB9, 0xB4}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        bool differ = false;
        for (int r = 0; r < 16; ++r) differ |= pc::font_8x16[p[0]][r] != pc::font_8x16[p[1]][r];
        EXPECT_TRUE(differ);
    }
    // The double horizontal line has two lines.
    int lines = 0;
    for (uint8_t row : pc::font_8x16[0xCD]) lines += row == 0xFF;
    EXPECT_EQ(lines, 2);
}

}  // namespace
