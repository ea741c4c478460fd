// The screen's glyphs and code page, generated at build time from Debian's console fonts.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>

namespace pc {

extern const uint8_t font_8x8[256][8];
extern const uint8_t font_8x14[256][14];
extern const uint8_t font_8x16[256][16];
// The Unicode code point shown for each byte of the code page.
extern const uint32_t codepage_unicode[256];

}  // namespace pc
