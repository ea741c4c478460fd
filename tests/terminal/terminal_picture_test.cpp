// A graphics screen made to fit a terminal's cells: half blocks, and Braille dots for lines.
#include <gtest/gtest.h>

#include <vector>

#include "host/terminal/symbol_picture.h"
#include "host/terminal/terminal_picture.h"

namespace {

TEST(TerminalPicture, FitsAtFourToThreeAndCentres) {
    struct Row {
        int columns, rows;
        host::PictureLayout want;
    };
    const Row rows[] = {
        {100, 30, {10, 0, 80, 30}},  // rows limit: 80 x 60 half-block pixels
        {80, 25, {6, 0, 67, 25}},
        {200, 10, {86, 0, 27, 10}},
        {40, 50, {0, 17, 40, 15}},   // columns limit
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Row& r : rows) {
        host::PictureLayout l = host::fit_picture(r.columns, r.rows);
        EXPECT_EQ(l.left, r.want.left) << r.columns << " x " << r.rows;
        EXPECT_EQ(l.top, r.want.top) << r.columns << " x " << r.rows;
        EXPECT_EQ(l.columns, r.want.columns) << r.columns << " x " << r.rows;
        EXPECT_EQ(l.rows, r.want.rows) << r.columns << " x " << r.rows;
    }
    host::PictureLayout none = host::fit_picture(0, 0);
    EXPECT_EQ(none.columns * none.rows, 0);
}

// A palette of gently changing colours, as the 256-colour modes have.
struct Palette {
    uint8_t rgb[256][3] = {};
    Palette() {
        for (int i = 0; i < 256; ++i) {
            rgb[i][0] = static_cast<uint8_t>(i);
            rgb[i][1] = static_cast<uint8_t>(255 - i);
            rgb[i][2] = 7;
        }
    }
    uint32_t of(int i) const { return (uint32_t{rgb[i][0]} << 16) | (uint32_t{rgb[i][1]} << 8) | rgb[i][2]; }
};

// The 16 colours of the EGA palette, as far as the tests need them.
struct EgaPalette {
    uint8_t rgb[256][3] = {};
    EgaPalette() {
        set(1, 0x0000AA);
        set(2, 0x00AA00);
        set(3, 0x00AAAA);
        set(4, 0xAA0000);
        set(7, 0xAAAAAA);
        set(9, 0x5555FF);
        set(15, 0xFFFFFF);
    }
    void set(int i, uint32_t c) {
        rgb[i][0] = static_cast<uint8_t>(c >> 16);
        rgb[i][1] = static_cast<uint8_t>(c >> 8);
        rgb[i][2] = static_cast<uint8_t>(c);
    }
    uint32_t of(int i) const { return (uint32_t{rgb[i][0]} << 16) | (uint32_t{rgb[i][1]} << 8) | rgb[i][2]; }
};

TEST(TerminalPicture, ThinLinesOnBlackStayVisibleWhenScaledDown) {
    // 640 x 480 into 80 x 30 cells: each half-block pixel stands for 8 x 8 pixels.
    const int w = 640, h = 480;
    std::vector<uint8_t> px(w * h, 0);
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(100 * w + x)] = 4;      // a one-pixel line in row 100
    px[300 * w + 333] = 9;                                 // a single dot
    EgaPalette pal;
    host::PictureLayout l{0, 0, 80, 30};
    std::vector<host::PictureCell> cells(80 * 30);
    host::scale_picture(px.data(), w, h, pal.rgb, l, cells.data());
    // Row 100 lies in half-block pixel row 12: the top of cell row 6.
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(cells[static_cast<size_t>(6 * 80 + col)].top, pal.of(4)) << col;
        EXPECT_EQ(cells[static_cast<size_t>(6 * 80 + col)].bottom, pal.of(0)) << col;
    }
    // Row 300 is pixel row 37 (a bottom half of cell row 18), column 333 is cell column 41.
    EXPECT_EQ(cells[18 * 80 + 41].bottom, pal.of(9));
    EXPECT_EQ(cells[18 * 80 + 40].bottom, pal.of(0));
    EXPECT_EQ(cells[0].top, pal.of(0));
}

TEST(TerminalPicture, MostCommonColourWinsAndSmallPicturesAreEnlarged) {
    // 4 x 4 picture: left half colour 1, right half colour 2 except one pixel of 3, a colour
    // close to 2.
    std::vector<uint8_t> px = {1, 1, 2, 2,
                               1, 1, 2, 3,
                               5, 5, 6, 6,
                               5, 5, 6, 6};
    Palette pal;
    std::vector<host::PictureCell> cells(2);
    host::scale_picture(px.data(), 4, 4, pal.rgb, {0, 0, 2, 1}, cells.data());
    EXPECT_EQ(cells[0], (host::PictureCell{pal.of(1), pal.of(5)}));
    EXPECT_EQ(cells[1], (host::PictureCell{pal.of(2), pal.of(6)}));
    // Into 8 x 4 cells (8 x 8 pixels): every picture pixel covers 2 x 2.
    std::vector<host::PictureCell> big(8 * 4);
    host::scale_picture(px.data(), 4, 4, pal.rgb, {0, 0, 8, 4}, big.data());
    EXPECT_EQ(big[0].top, pal.of(1));
    EXPECT_EQ(big[1 * 8 + 7].top, pal.of(3));   // pixel (3, 1) at cell column 6-7, row 1 top
    EXPECT_EQ(big[3 * 8 + 7].bottom, pal.of(6));
}

TEST(TerminalPicture, DottedOutlineOverAPictureStaysVisible) {
    // Bands of green and cyan, 640 x 480, with a dotted white frame as a zoom box draws it
    // (every other pixel) and a blue band that takes a third of some blocks.
    const int w = 640, h = 480;
    std::vector<uint8_t> px(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = x < 320 ? 2 : 3;
    }
    for (int x = 16; x < 624; x += 2) px[static_cast<size_t>(40 * w + x)] = px[static_cast<size_t>(440 * w + x)] = 15;
    for (int y = 40; y < 440; y += 2) px[static_cast<size_t>(y * w + 16)] = px[static_cast<size_t>(y * w + 623)] = 15;
    for (int y = 200; y < 203; ++y) {
        for (int x = 0; x < 100; ++x) px[static_cast<size_t>(y * w + x)] = 1;  // 3 of 8 rows: more than a third
    }
    EgaPalette pal;
    host::PictureLayout l{0, 0, 80, 30};
    std::vector<host::PictureCell> cells(80 * 30);
    host::scale_picture(px.data(), w, h, pal.rgb, l, cells.data());
    // Row 40 is in pixel row 5 (bottom of cell row 2); column 16 in cell column 2.
    for (int col = 2; col < 78; ++col) {
        EXPECT_EQ(cells[static_cast<size_t>(2 * 80 + col)].bottom, pal.of(15)) << "top edge, column " << col;
        EXPECT_EQ(cells[static_cast<size_t>(2 * 80 + col)].top, pal.of(col < 40 ? 2 : 3)) << "above it, column " << col;
    }
    for (int row = 3; row < 27; ++row) {
        EXPECT_EQ(cells[static_cast<size_t>(row * 80 + 2)].top, pal.of(15)) << "left edge, row " << row;
        EXPECT_EQ(cells[static_cast<size_t>(row * 80 + 77)].top, pal.of(15)) << "right edge, row " << row;
        EXPECT_EQ(cells[static_cast<size_t>(row * 80 + 40)].top, pal.of(3)) << "inside, row " << row;
    }
    // Rows 200-202 lie in pixel row 25 (bottom of cell row 12), taking 3 of its 8 rows.
    EXPECT_EQ(cells[12 * 80 + 5].bottom, pal.of(2));
}

TEST(TerminalPicture, NearestColours) {
    EXPECT_EQ(host::nearest_256(0x000000), 16);
    EXPECT_EQ(host::nearest_256(0xFF0000), 196);
    EXPECT_EQ(host::nearest_256(0xFFFFFF), 231);
    EXPECT_EQ(host::nearest_256(0x808080), 244);   // the grey ramp beats the cube
    EXPECT_EQ(host::nearest_256(0x0000AA), 19);    // blue of the 16-colour palette
    EXPECT_EQ(host::nearest_ansi(0xAA0000, 16), 1);
    EXPECT_EQ(host::nearest_ansi(0x5555FF, 16), 12);
    EXPECT_EQ(host::nearest_ansi(0x5555FF, 8), 4);
    EXPECT_EQ(host::nearest_ansi(0xFFFFFF, 8), 7);
}

}  // namespace

namespace {

// A line over a plain surface becomes a Braille pattern of the line's dots; a third colour, a
// line as wide as the surface or one too close to it in colour keeps the cell as it was.
TEST(BrailleCells, LineDotsOverAPlainSurface) {
    uint8_t palette[256][3] = {};
    palette[4][0] = 0xAA;                                 // red
    palette[8][0] = palette[8][1] = palette[8][2] = 0x10;  // nearly black
    palette[2][1] = 0xAA;                                 // green
    auto cell = [&](std::vector<uint8_t> pixels, host::SymbolCell* out) {  // 4 x 8 pixels
        return host::braille_cell(pixels.data(), 4, 0, 4, 0, 8, palette, out);
    };
    std::vector<uint8_t> vertical(32, 0);
    for (int y = 0; y < 8; ++y) vertical[static_cast<size_t>(y * 4)] = 4;  // the left column
    host::SymbolCell c;
    ASSERT_TRUE(cell(vertical, &c));
    EXPECT_EQ(c.ch, U'\u2847');  // dots 1, 2, 3 and 7: the left column
    EXPECT_EQ(c.fg, 0xAA0000u);
    EXPECT_EQ(c.bg, 0u);
    std::vector<uint8_t> diagonal(32, 0);
    for (int y = 0; y < 8; ++y) diagonal[static_cast<size_t>(y * 4 + y / 2)] = 4;
    ASSERT_TRUE(cell(diagonal, &c));
    EXPECT_EQ(c.ch, U'\u28A3');  // dots 1, 2 (left, top half), 6, 8 (right, bottom half)
    // Where the line is the surface the surface's colour swaps over.
    std::vector<uint8_t> mostly_red(32, 4);
    for (int y = 0; y < 8; ++y) mostly_red[static_cast<size_t>(y * 4 + 3)] = 0;
    ASSERT_TRUE(cell(mostly_red, &c));
    EXPECT_EQ(c.fg, 0u);
    const host::SymbolCell untouched{U'x', 1, 2};
    for (auto pixels : {std::vector<uint8_t>(32, 0), [&] { auto p = vertical; p[5] = 2; return p; }(),
                        [&] { auto p = vertical; for (uint8_t& v : p) v = v == 4 ? 8 : 0; return p; }()}) {
        c = untouched;
        EXPECT_FALSE(cell(pixels, &c));
        EXPECT_EQ(c, untouched);
    }
}

// Pictures of surfaces keep half blocks throughout; lines on a plain surface get dots.
TEST(BrailleCells, OnlyInPicturesOfLinesOnASurface) {
    uint8_t palette[256][3] = {};
    palette[4][0] = 0xAA;
    palette[1][2] = 0xAA;
    const host::PictureLayout layout{0, 0, 8, 4};
    std::vector<uint8_t> lines(64 * 32, 0), surfaces(64 * 32, 1);
    for (int y = 0; y < 32; ++y)
        lines[static_cast<size_t>(y * 64 + 17)] = 4, surfaces[static_cast<size_t>(y * 64 + 17)] = 4;
    for (int i = 0; i < 64 * 16; ++i) surfaces[static_cast<size_t>(i)] = 0;  // half of it black, half blue
    host::SymbolPicture symbols(host::SymbolSet::braille_lines);
    std::vector<host::SymbolCell> out;
    symbols.convert(lines.data(), 64, 32, palette, layout, out);
    EXPECT_EQ(out[2].ch, U'\u2847');
    symbols.convert(surfaces.data(), 64, 32, palette, layout, out);
    for (const host::SymbolCell& c : out) EXPECT_EQ(c.ch, U'\u2580');
    // A picture of many colours still mostly black, as kalderon's set while it is drawn.
    std::vector<uint8_t> drawing = lines;
    for (int x = 0; x < 64; ++x) drawing[static_cast<size_t>(x)] = static_cast<uint8_t>(5 + x % 6);
    symbols.convert(drawing.data(), 64, 32, palette, layout, out);
    for (const host::SymbolCell& c : out) EXPECT_EQ(c.ch, U'\u2580');
}

}  // namespace
