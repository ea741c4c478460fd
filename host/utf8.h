// UTF-8 both ways: one code point into text the host prints or writes into screenshots, and
// one character out of what the user typed (the window's text, the terminal's bytes, the key
// script's tokens).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/model/utf8.h"

namespace host {

inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

using pc::decode_utf8;
using pc::Utf8Char;

}  // namespace host
