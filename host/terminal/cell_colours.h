// Colours of character cells as a terminal takes them: RGB itself in true colour, else the
// number of the nearest of 256, 16 or 8, written as SGR sequences.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class Depth { mono, ansi8, ansi16, c256, direct };

// A colour as the terminal gets it: the RGB itself, or the number of the nearest colour.
uint32_t colour_code(Depth depth, uint32_t rgb);
// The SGR sequence that sets the foreground or background to `code`.
void append_colour(std::string& out, Depth depth, bool background, uint32_t code);

}  // namespace host
