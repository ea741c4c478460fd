// A graphics screen made to fit a terminal that shows pixels: how large it is drawn and the
// picture at that size, still as colour indices of the screen's palette.
#pragma once

#include <cstdint>
#include <vector>

#include "host/window/window_layout.h"

namespace host {

// Where the picture goes, in pixels of the terminal's text area, and its size there.
struct PixelLayout {
    int left = 0, top = 0;     // pixels from the text area's top-left corner
    int width = 0, height = 0; // 0 x 0: no room at all
};

// The size a width x height screen is drawn at in an area of area_width x area_height pixels,
// centred: every mode at 4:3 as a monitor shows it, and sharp, as the window does. `sharp`
// fills the largest 4:3 area (each pixel repeated a whole number of times, then one step to
// the exact size), so that every mode takes the same place; `integer` takes whole multiples
// only (the picture may be smaller than the area), fitting at 4:3 where none fits.
PixelLayout fit_pixels(int width, int height, int area_width, int area_height,
                       ScaleMode mode = ScaleMode::sharp);

// `indices` (width x height) at out_width x out_height: each pixel of the result repeats one
// of the screen's (the palette's colours stay exact, as a sixel image needs), or where the picture is made smaller, stands for a block of them with the
// colour most of the block has or the colour of a thin line that crosses it (as the symbol
// pictures do), so that lines and text stay visible.
void scale_indices(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                   int out_width, int out_height, std::vector<uint8_t>& out);

// Makes `indices` use at most `registers` colours, for a sixel terminal with fewer colour
// registers than the screen has colours: the colours most pixels have stay, every other pixel
// takes the nearest of them.
void limit_colours(std::vector<uint8_t>& indices, const uint8_t palette[256][3], int registers);

}  // namespace host
