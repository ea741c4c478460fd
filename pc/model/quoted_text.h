// Text from outside (a file name, a variable's value, an argument, a key script) as it may
// stand in a message on standard error: readable characters as they are, every control byte
// (C0, DEL, the C1 controls U+0080 to U+009F) and every byte that is not part of a UTF-8
// character written as \xNN. A NUL cannot cut the message short, and nothing in it can
// reach the terminal as an escape sequence (a title, the clipboard). Quoting twice changes
// nothing more.
#pragma once

#include <string>
#include <string_view>

namespace pc {

std::string quoted_text(std::string_view text);

}  // namespace pc
