// One character out of UTF-8 bytes, with what is wrong when there is none: for the host's
// readers of what the user typed and for the model's quoting of outside text.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace pc
