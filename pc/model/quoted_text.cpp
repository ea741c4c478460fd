/*
 * Walks the text from front to back, asking at each position whether a whole printable character
 * starts there. If so its bytes are copied together; if not, one byte is escaped and the test runs
 * again at the next. U+0085, the bytes C2 85, therefore comes out as \xC2\x85.
 */
#include "pc/model/quoted_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pc/model/utf8.h"

namespace pc {
namespace {

void append_escaped(std::string& out, unsigned char b) {
    // The parameter is unsigned char so that byte 0x85 prints as 85; a sign-extended char would
    // print FFFFFF85.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(b));
    out += escaped;
}

// The length of the well-formed UTF-8 character at `text[i]` that is no control, else 0.
size_t printable_length(std::string_view text, size_t i) {
    const Utf8Char c = decode_utf8(reinterpret_cast<const uint8_t*>(text.data()) + i, text.size() - i);
    if (c.status != Utf8Char::ok) return 0;
    const char32_t p = c.code_point;
    const bool c0_control = p < 0x20 || p == 0x7F;
    const bool c1_control = p >= 0x80 && p <= 0x9F;
    const bool overlong = (c.length == 3 && p < 0x800) || (c.length == 4 && p < 0x10000);
    const bool surrogate = p >= 0xD800 && p <= 0xDFFF;
    if (c0_control || c1_control || overlong || surrogate || p > 0x10FFFF) return 0;
    return c.length;
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = printable_length(text, i);
        if (length == 0) {
            append_escaped(out, static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace pc
