// UTF-8 both ways: one character out of bytes, with what is wrong when there is none (for the
// host's readers of what the user typed and for the model's quoting of outside text), whether
// bytes are UTF-8 throughout, and one code point into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/model/model_only.h"

namespace pc {

struct Utf8Char {
    enum Status : uint8_t {
        ok,         // code_point is the character; length bytes were read
        truncated,  // the bytes end inside a character: length bytes are its start so far
        malformed,  // no character: length bytes (at least one) are to be dropped
    };
    Status status = malformed;
    char32_t code_point = 0;
    size_t length = 1;
};

// The character that starts at bytes[0] (count >= 1 bytes available). Lead bytes C2h..F4h
// start a sequence of two to four bytes; any other byte of 80h or above is malformed, and so
// is a sequence broken off by a byte that does not continue it (the bytes before that byte are
// dropped, the byte itself begins the next character).
inline Utf8Char decode_utf8(const uint8_t* bytes, size_t count) {
    const uint8_t lead = bytes[0];
    Utf8Char c;
    if (lead < 0x80) {
        c.status = Utf8Char::ok;
        c.code_point = lead;
        return c;
    }
    size_t length;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; c.code_point = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; c.code_point = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; c.code_point = lead & 0x07; }
    else return c;  // not a lead byte
    for (size_t i = 1; i < length; ++i) {
        if (i >= count) {
            c.status = Utf8Char::truncated;
            c.length = i;
            return c;
        }
        if ((bytes[i] & 0xC0) != 0x80) {
            c.length = i;
            return c;
        }
        c.code_point = (c.code_point << 6) | (bytes[i] & 0x3F);
    }
    c.status = Utf8Char::ok;
    c.length = length;
    return c;
}

// Whether the `count` bytes are whole, well-formed UTF-8 characters.
inline bool valid_utf8(const uint8_t* bytes, size_t count) {
    for (size_t at = 0; at < count;) {
        const Utf8Char c = decode_utf8(bytes + at, count - at);
        if (c.status != Utf8Char::ok) return false;
        at += c.length;
    }
    return true;
}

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

}  // namespace pc
