// UTF-8 both ways: one code point into text the host prints or writes into screenshots, and
// one character out of what the user typed (the window's text, the terminal's bytes, the key
// script's tokens).
#pragma once

#include "pc/model/utf8.h"

namespace host {

using pc::append_utf8;
using pc::decode_utf8;
using pc::Utf8Char;
using pc::valid_utf8;

}  // namespace host
