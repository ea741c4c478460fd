#include "host/text_import.h"

#include <algorithm>

#include "host/utf8.h"
#include "pc/model/codepage.h"

namespace host {
namespace {

// Control bytes a text holds: tab, line feed, form feed, carriage return, the DOS end of
// file (1Ah) and Esc.
bool text_control(uint8_t b) {
    return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x1A || b == 0x1B;
}

bool looks_like_text(const uint8_t* bytes, size_t size) {
    size_t odd = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) return false;
        if (bytes[i] < 0x20 && !text_control(bytes[i])) ++odd;
    }
    return odd * 100 <= size;  // a stray control byte or two is still text
}

// True when the bytes are valid UTF-8 and some character is beyond ASCII.
bool utf8_beyond_ascii(const uint8_t* bytes, size_t size) {
    return valid_utf8(bytes, size) && std::any_of(bytes, bytes + size, [](uint8_t b) { return b >= 0x80; });
}

}  // namespace

TextImport import_text_file(const uint8_t* bytes, size_t size) {
    TextImport out;
    out.text = looks_like_text(bytes, size);
    if (!out.text) {
        out.bytes.assign(bytes, bytes + size);
        return out;
    }
    size_t start = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    out.from_utf8 = utf8_beyond_ascii(bytes + start, size - start);
    if (!out.from_utf8) start = 0;  // a code-page file that begins like a mark keeps its bytes
    out.bytes.reserve(size + size / 16);
    for (size_t i = start; i < size;) {
        const uint8_t b = bytes[i];
        if (b == 0x0D) {
            out.bytes.push_back(0x0D);
            out.bytes.push_back(0x0A);
            if (i + 1 < size && bytes[i + 1] == 0x0A) {
                i += 2;
            } else {
                out.line_ends = true;  // a CR alone
                ++i;
            }
            continue;
        }
        if (b == 0x0A) {
            out.bytes.push_back(0x0D);
            out.bytes.push_back(0x0A);
            out.line_ends = true;
            ++i;
            continue;
        }
        if (!out.from_utf8 || b < 0x80) {
            out.bytes.push_back(b);
            ++i;
            continue;
        }
        const Utf8Char c = decode_utf8(bytes + i, size - i);
        const int dos = pc::codepage_byte(c.code_point);
        if (dos > 0) {
            out.bytes.push_back(static_cast<uint8_t>(dos));
        } else {
            out.bytes.push_back('?');
            ++out.missing;
        }
        i += c.length;
    }
    return out;
}

std::string describe_import(const TextImport& t) {
    if (!t.text) return "";
    std::string out;
    if (t.line_ends) out = "its line ends became CR LF";
    if (t.from_utf8) {
        out += out.empty() ? "" : "; ";
        out += "its UTF-8 became the DOS code page";
        if (t.missing > 0) {
            out += " (" + std::to_string(t.missing) + " character" + (t.missing == 1 ? "" : "s") +
                   " it lacks shown as ?)";
        }
    }
    return out;
}

}  // namespace host
