// A graphics screen made to fit a terminal: cells of two pixels each (the upper half block
// in the top pixel's colour over the bottom pixel's colour), and the colours a terminal can
// show for a picture's RGB.
#pragma once

#include <cstdint>

namespace host {

// Where the picture goes, in character cells. The picture is shown at the 4:3 of the monitor
// it was made for, taking a cell as one pixel wide and two high (half blocks then come out
// square), as large as fits and centred.
struct PictureLayout {
    int left = 0, top = 0;       // first cell, 0-based
    int columns = 0, rows = 0;   // cells; the picture has columns x 2 * rows pixels
};
PictureLayout fit_picture(int terminal_columns, int terminal_rows);

// One cell: the colours of its top and bottom pixel as 0x00RRGGBB.
struct PictureCell {
    uint32_t top = 0, bottom = 0;
    bool operator==(const PictureCell&) const = default;
};

// Scales `indices` (width x height colour indices) down or up to layout.columns x
// 2 * layout.rows pixels and writes layout.columns x layout.rows cells, row by row. Each pixel
// of the result stands for a block of the picture and takes the colour most of the block's
// pixels have, or the colour of a thin line, dot or outline that crosses the block where that
// colour stands out from the rest, so that such lines stay visible when scaled down.
void scale_picture(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                   const PictureLayout& layout, PictureCell* out);

// The colour that stands for the block [x0, x1) x [y0, y1) of `indices` (a row `width`
// long): the one most of its pixels have, unless a few of them (at most a third) have a colour
// far from it, as a line, a dot or an outline drawn over a surface has; then the farthest of
// those, so that it stays visible. A block of more than three colours is taken as a texture
// and gets the colour most of it has.
uint8_t block_colour(const uint8_t* indices, int width, int x0, int x1, int y0, int y1,
                     const uint8_t palette[256][3]);
// The source pixels [*a, *b) that pixel i of n stands for when `size` pixels become n.
void picture_span(int i, int size, int n, int* a, int* b);

// The nearest colour of xterm's 256 (from its 6 x 6 x 6 cube and grey ramp).
uint8_t nearest_256(uint32_t rgb);
// The nearest of the first `count` (8 or 16) ANSI colours, taken at their VGA values.
uint8_t nearest_ansi(uint32_t rgb, int count);

}  // namespace host
