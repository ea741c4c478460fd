// A graphics screen as a picture of block symbols in character cells: each cell one symbol
// (a half, quadrant or other block character) in a foreground over a background colour.
// The rule: upper half blocks, two pixels a cell, each the colour most of its block has or
// that of a thin line crossing it; Braille dots where a cell is thin lines over a surface.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal/terminal_picture.h"

namespace host {

struct SymbolCell {
    char32_t ch = U' ';
    uint32_t fg = 0, bg = 0;  // 0x00RRGGBB
    bool operator==(const SymbolCell&) const = default;
};

enum class SymbolSet {
    half_blocks,  // the own rule: U+2580 only
    braille_lines,  // the own rule, and Braille patterns where a cell is a line over a surface
};

// Converts a screen into layout.columns x layout.rows cells, keeping its buffers between
// pictures.
class SymbolPicture {
public:
    explicit SymbolPicture(SymbolSet set);

    void convert(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                 const PictureLayout& layout, std::vector<SymbolCell>& out);

private:
    SymbolSet set_;
    std::vector<PictureCell> halves_;
};

// A cell crossed by thin lines over a plain surface (two colours, the line's far from the
// surface's and on at most half of the cell's pixels) as a Braille pattern of 2 x 4 dots: each
// dot on where its part of the cell has a pixel of the line, in the line's colour over the
// surface's. False, and `out` untouched, for any other cell. The cell is the source pixels
// [x0, x1) x [y0, y1) of `indices` (rows `width` long).
bool braille_cell(const uint8_t* indices, int width, int x0, int x1, int y0, int y1,
                  const uint8_t palette[256][3], SymbolCell* out);

// The bit of the dot in column dx (0, 1) and row dy (0-3) of a Braille pattern, from U+2800.
inline constexpr int kBrailleBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};

}  // namespace host
