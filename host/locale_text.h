// Text for the user's terminal in the character set of the user's locale, as the terminal
// front end shows the screen: UTF-8 where the locale's character set is UTF-8 or no locale is
// set at all; otherwise each character in the locale's own encoding where it has it, else an
// ASCII stand-in (box lines as - | +, blocks as #, the Polish letters without their marks)
// or '?'. LC_ALL=C gives ASCII.
#pragma once

#include <string>

namespace host {

std::string in_users_locale(const std::string& utf8);

// No locale is named: LC_ALL, LC_CTYPE and LANG are all unset or empty.
bool no_locale_named();
// The character set of the LC_CTYPE locale now set is UTF-8.
bool ctype_is_utf8();

// `utf8` in the encoding of the LC_CTYPE locale now set: each character the encoding lacks as
// its ASCII stand-in (host::ascii_character), a byte that is not UTF-8 as '?'.
std::string in_locale_encoding(const std::string& utf8);

}  // namespace host
