// The code page both ways: the character each byte shows (codepage_unicode, made from
// codepage.tsv with the fonts) and the byte each character is typed as. Every front end and
// the key script type through codepage_byte, so that they agree on what can be typed.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>

#include "pc/model/font.h"

namespace pc {

// The byte of the code page shown as `code_point`, 01h..FFh; -1 when the code page has none.
// Every byte but 00h has a character of its own, the pictures of the control range (U+263A
// for 01h) and U+2302 for 7Fh included; a space is 20h (00h shows as one too). Control
// characters themselves (U+0000..U+001F, U+007F) are not characters of the code page.
int codepage_byte(char32_t code_point);

}  // namespace pc
