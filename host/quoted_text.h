// Text from outside (a key script, a command line) shown in a message: its control bytes
// written as \xNN, so that a NUL cannot cut the message short and an escape sequence cannot
// reach the terminal.
#pragma once

#include <cstdio>
#include <string>

namespace host {

inline std::string quoted_text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace host
