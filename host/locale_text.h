// Text for the user's terminal in the character set of the user's locale, as the terminal
// front end shows the screen: UTF-8 where the locale's character set is UTF-8 or no locale is
// set at all; otherwise each character in the locale's own encoding where it has it, else an
// ASCII stand-in (box lines as - | +, blocks as #, the Polish letters without their marks)
// or '?'. LC_ALL=C gives ASCII.
#pragma once

#include <string>

namespace host {

std::string in_users_locale(const std::string& utf8);

// The ASCII character that stands for `c` where it cannot be shown: '?' when none does.
char ascii_stand_in(char32_t c);

}  // namespace host
