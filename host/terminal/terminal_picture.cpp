/*
 * Shrinks or stretches a palette-indexed picture onto a grid of character cells and matches RGB
 * values to the colours of a limited terminal. fit_picture chooses the grid first, since the
 * caller's cell buffer must hold columns x rows of it. scale_picture then asks picture_span which
 * source pixels lie behind each half cell and block_colour for the one index that represents them,
 * which the palette turns into RGB. The two nearest_ functions work on such RGB values separately.
 * Nothing is kept between calls.
 */
#include "host/terminal/terminal_picture.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>

namespace host {
namespace {

uint32_t rgb_of(const uint8_t palette[256][3], uint8_t index) {
    const uint8_t* c = palette[index];
    return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
}

// Squared, so no root is needed to compare distances; the largest value, 3 * 255 * 255 = 195075,
// fits an int easily.
int distance2(uint32_t a, int r, int g, int b) {
    int dr = static_cast<int>((a >> 16) & 0xFF) - r;
    int dg = static_cast<int>((a >> 8) & 0xFF) - g;
    int db = static_cast<int>(a & 0xFF) - b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

constexpr int kMostForALine = 3;  // colours in a block with a line: the surface, the line, one more
constexpr int kSmallBlock = 16;   // pixels of a block counted without tables

namespace {

// The rule of block_colour over the block's distinct colours (in the order first seen) and
// how many pixels have each.
uint8_t choose_colour(const uint8_t* present, const uint32_t* counts, int distinct,
                      const uint8_t palette[256][3]) {
    // The comparison below is strict, so among equal counts the colour seen first wins.
    int most = 0;
    uint32_t total = 0;
    for (int i = 0; i < distinct; ++i) {
        total += counts[i];
        if (counts[i] > counts[most]) most = i;
    }
    // Many colours in one block are a texture (the edge of a fractal), not a line drawn over
    // a surface: the colour most pixels have stands for it, without speckles.
    if (distinct > kMostForALine) return present[most];
    constexpr int kFar = 128 * 128;  // squared RGB distance of a colour that stands out
    const uint8_t* m = palette[present[most]];
    uint32_t m_rgb = (uint32_t{m[0]} << 16) | (uint32_t{m[1]} << 8) | m[2];
    // Starting one below kFar lets a distance of exactly kFar qualify. If no colour does, best is
    // still the most frequent one.
    int best = most, best_distance = kFar - 1;
    for (int i = 0; i < distinct; ++i) {
        // In a block of 2 pixels with two colours each has 1 * 3 > 2, so neither counts as a line
        // and the first seen stays. In a block of 3, a single pixel passes (3 > 3 is false) and
        // can win.
        if (i == most || counts[i] * 3 > total) continue;
        const uint8_t* c = palette[present[i]];
        int d = distance2(m_rgb, c[0], c[1], c[2]);
        if (d > best_distance) best = i, best_distance = d;
    }
    return present[best];
}

}  // namespace

// The block must hold at least one pixel, because its first pixel is read before any loop. Both
// ways of counting list colours in the order first seen, so ties in choose_colour fall the same
// way whatever the block's size.
uint8_t block_colour(const uint8_t* indices, int width, int x0, int x1, int y0, int y1,
                     const uint8_t palette[256][3]) {
    if ((x1 - x0) * (y1 - y0) <= kSmallBlock) {
        // The blocks of a picture made a little smaller: a few pixels, most often all alike.
        uint8_t present[kSmallBlock];
        uint32_t counts[kSmallBlock];
        const uint8_t first = indices[static_cast<size_t>(y0) * static_cast<size_t>(width) + static_cast<size_t>(x0)];
        int distinct = 0;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = x0; x < x1; ++x) {
                const uint8_t c = row[x];
                // The very first pixel has to take the longer path below, which creates entry 0;
                // after that, entry 0 belongs to `first` and needs no search.
                if (c == first && distinct > 0) {
                    ++counts[0];
                    continue;
                }
                int i = 0;
                while (i < distinct && present[i] != c) ++i;
                if (i == distinct) present[distinct] = c, counts[distinct++] = 0;
                ++counts[i];
            }
        }
        if (distinct == 1) return first;
        return choose_colour(present, counts, distinct, palette);
    }
    uint32_t counts[256];
    uint8_t present[256];
    // Position of each colour index in `present`, or -1 while unseen, which spares a search for
    // each pixel of a large block.
    int16_t slot[256];
    std::fill(std::begin(slot), std::end(slot), int16_t{-1});
    int distinct = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = x0; x < x1; ++x) {
            uint8_t c = row[x];
            if (slot[c] < 0) {
                slot[c] = static_cast<int16_t>(distinct);
                present[distinct] = c;
                counts[distinct] = 0;
                ++distinct;
            }
            ++counts[slot[c]];
        }
    }
    return choose_colour(present, counts, distinct, palette);
}

// Needs size and n of at least 1. Shrinking 320 to 100, pixel 1 gets [3, 6), and the next span
// starts at 6. Enlarging 200 to 300, pixels 0 and 1 both get [0, 1): the max keeps a span from
// being empty, so source pixels repeat. The 64-bit product cannot overflow.
void picture_span(int i, int size, int n, int* a, int* b) {
    *a = static_cast<int>(static_cast<int64_t>(i) * size / n);
    *b = std::max(*a + 1, static_cast<int>(static_cast<int64_t>(i + 1) * size / n));
    if (*a >= size) *a = size - 1;
    if (*b > size) *b = size;
}

PictureLayout fit_picture(int terminal_columns, int terminal_rows) {
    PictureLayout l;
    if (terminal_columns < 1 || terminal_rows < 1) return l;
    // columns : 2 * rows = 4 : 3
    l.rows = terminal_rows;
    // Rounded to the nearest column. An 80 x 24 terminal gives 193 / 3 = 64 columns, with 8 free
    // on the left. At 80 x 50 the 133 columns are too many, so the width rules instead: 244 / 8 =
    // 30 rows, starting at row 10.
    l.columns = (terminal_rows * 8 + 1) / 3;
    if (l.columns > terminal_columns) {
        l.columns = terminal_columns;
        l.rows = std::clamp((terminal_columns * 3 + 4) / 8, 1, terminal_rows);
    }
    l.left = (terminal_columns - l.columns) / 2;
    l.top = (terminal_rows - l.rows) / 2;
    return l;
}

void scale_picture(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                   const PictureLayout& layout, PictureCell* out) {
    int columns = layout.columns, pixel_rows = 2 * layout.rows;
    if (columns <= 0 || pixel_rows <= 0) return;
    if (width <= 0 || height <= 0) {
        // A picture without pixels still fills the buffer, with black cells, so the caller finds
        // no stale ones.
        std::fill(out, out + static_cast<size_t>(columns) * static_cast<size_t>(layout.rows), PictureCell{});
        return;
    }
    auto span = picture_span;
    for (int row = 0; row < layout.rows; ++row) {
        int t0, t1, b0, b1;
        // Rows are divided in half-cell units: cell row r covers pixel rows 2r and 2r + 1.
        span(2 * row, height, pixel_rows, &t0, &t1);
        span(2 * row + 1, height, pixel_rows, &b0, &b1);
        for (int col = 0; col < columns; ++col) {
            int x0, x1;
            span(col, width, columns, &x0, &x1);
            PictureCell& cell = out[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
            cell.top = rgb_of(palette, block_colour(indices, width, x0, x1, t0, t1, palette));
            cell.bottom = rgb_of(palette, block_colour(indices, width, x0, x1, b0, b1, palette));
        }
    }
}

uint8_t nearest_256(uint32_t rgb) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        }
        return best;
    };
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Squared distance is a sum over the channels, so the nearest level of each channel gives the
    // nearest colour of the whole cube.
    int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_d = distance2(rgb, kLevels[ri], kLevels[gi], kLevels[bi]);
    // The ramp is 8, 18, ... 238, and the + 5 rounds to the nearest step. For RGB 100, 100, 100 it
    // gives 97 / 10 = 9, grey 98 at distance 12, against 75 for the cube's 95, so the result is
    // 241. On a tie the cube wins.
    int grey_i = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    int grey_v = 8 + 10 * grey_i;
    int grey_d = distance2(rgb, grey_v, grey_v, grey_v);
    return static_cast<uint8_t>(grey_d < cube_d ? 232 + grey_i : cube);
}

uint8_t nearest_ansi(uint32_t rgb, int count) {
    // ANSI order: black, red, green, yellow, blue, magenta, cyan, white, then the bright ones.
    static constexpr uint8_t kAnsi[16][3] = {
        {0, 0, 0},      {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
        {0, 0, 170},    {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
        {85, 85, 85},   {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
        {85, 85, 255},  {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
    };
    // Keeps the loop inside the table. With 8 the bright colours are out of reach, so pure white
    // becomes 7.
    count = std::clamp(count, 1, 16);
    int best = 0, best_d = distance2(rgb, kAnsi[0][0], kAnsi[0][1], kAnsi[0][2]);
    for (int i = 1; i < count; ++i) {
        int d = distance2(rgb, kAnsi[i][0], kAnsi[i][1], kAnsi[i][2]);
        if (d < best_d) best = i, best_d = d;
    }
    return static_cast<uint8_t>(best);
}

}  // namespace host
