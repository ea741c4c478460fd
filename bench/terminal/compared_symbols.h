// The symbol pictures the benchmark compares: the front end's own rules (host::SymbolPicture)
// and libchafa's choice among the block symbols, which the front end does not use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/terminal/symbol_picture.h"

namespace bench {

enum class SymbolSet {
    half_blocks,     // the own rule: U+2580 only
    braille_lines,   // the own rule, and Braille patterns where a cell is a line over a surface
    chafa_blocks,    // libchafa with half, quadrant and the other block elements
    chafa_sextants,  // and the sextants of Unicode 13 (not in every font)
};

// Converts a screen into layout.columns x layout.rows cells in the chosen way. One object per
// picture size: libchafa keeps its symbol tables between pictures.
class ComparedSymbols {
public:
    explicit ComparedSymbols(SymbolSet set);
    ~ComparedSymbols();
    ComparedSymbols(const ComparedSymbols&) = delete;
    ComparedSymbols& operator=(const ComparedSymbols&) = delete;

    void convert(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                 const host::PictureLayout& layout, std::vector<host::SymbolCell>& out);

private:
    struct Chafa;
    std::unique_ptr<host::SymbolPicture> own_;
    std::unique_ptr<Chafa> chafa_;
    std::vector<uint8_t> rgba_;
};

// Whether the point (x, y) of a cell, both in [0, 1) from the top left, is in the foreground
// of symbol `ch` (space, the half, quadrant, eighth and sextant blocks, the dots of a Braille
// pattern); false for any other character.
bool symbol_covers(char32_t ch, double x, double y);

}  // namespace bench
