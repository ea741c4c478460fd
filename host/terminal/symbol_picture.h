// A graphics screen as a picture of block symbols in character cells: each cell one symbol
// (a half, quadrant or other block character) in a foreground over a background colour.
// Two ways to make it: the project's own rule (upper half blocks, two pixels a cell, each the
// colour most of its block has or that of a thin line crossing it), or libchafa, which chooses
// among the block symbols the one that shows the cell best.
#pragma once

#include <cstdint>
#include <memory>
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
    chafa_blocks, // libchafa with half, quadrant and the other block elements
    chafa_sextants,  // and the sextants of Unicode 13 (not in every font)
};

// Converts a screen into layout.columns x layout.rows cells. One object per picture size:
// libchafa keeps its symbol tables between pictures.
class SymbolPicture {
public:
    explicit SymbolPicture(SymbolSet set);
    ~SymbolPicture();
    SymbolPicture(const SymbolPicture&) = delete;
    SymbolPicture& operator=(const SymbolPicture&) = delete;

    void convert(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                 const PictureLayout& layout, std::vector<SymbolCell>& out);

private:
    struct Chafa;
    SymbolSet set_;
    std::unique_ptr<Chafa> chafa_;
    std::vector<PictureCell> halves_;
    std::vector<uint8_t> rgba_;
};

// Whether the point (x, y) of a cell, both in [0, 1) from the top left, is in the foreground
// of block symbol `ch` (space, the half, quadrant, eighth and sextant blocks); false for any
// other character.
bool symbol_covers(char32_t ch, double x, double y);

}  // namespace host
