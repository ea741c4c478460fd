// A picture of palette indices as a sixel image (DEC's bit-image format of the VT340 and the
// terminals that took it over): the palette's colours defined once, then bands of six rows,
// each colour of a band as a run-length-coded line of sixels.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Appends to `out` the whole image: DCS, the raster size, the colours used, the bands, ST.
// Every pixel is painted (none left transparent), so it replaces what was there. The colours
// used take the registers from 0 on, in the order of the palette.
void encode_sixel(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                  std::string& out);

}  // namespace host
