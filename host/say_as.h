// One line on standard error under a program's name: "PROGRAM: message", both parts quoted
// so that nothing from outside reaches the terminal as a control sequence.
#pragma once

#include <cstdio>
#include <string_view>

#include "pc/model/quoted_text.h"

namespace host {

inline void say_as(std::string_view program, std::string_view text) {
    std::fprintf(stderr, "%s: %s\n", pc::quoted_text(program).c_str(), pc::quoted_text(text).c_str());
}

}  // namespace host
