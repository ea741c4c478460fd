// The cells of a symbol picture that changed, as the bytes that draw them: cursor moves only
// where a cell is skipped, colours only where they change.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/cell_colours.h"
#include "host/terminal/symbol_picture.h"

namespace host {

// Appends to `out` what draws the cells of `now` (layout.columns x layout.rows, placed at
// layout.left, layout.top) that differ from `shown`, and makes `shown` equal to `now`. In a
// terminal that is not UTF-8 a half-block cell is a blank in the top colour; in mono a cell
// is lit or dark.
void append_symbol_changes(const std::vector<SymbolCell>& now, std::vector<SymbolCell>& shown,
                           const PictureLayout& layout, Depth depth, bool utf8, std::string& out);

}  // namespace host
