// The key script of pcrun: tokens separated by white space, read in order.
//
//   key names   Esc Enter Tab Space Bksp F1..F12 (S-, C-, A- before any named key: S-F10,
//               C-Left), Up Down Left Right Home End PgUp PgDn Ins Del (the separate cursor
//               block), KpUp KpDown KpLeft KpRight KpHome KpEnd KpPgUp KpPgDn KpIns KpDel
//               KpCenter KpEnter KpSlash KpStar KpMinus KpPlus (the keypad), Break;
//               names are matched without regard to case
//   key:CC:SS   any character and scan code, in hex
//   x           a one-character token types that character (UTF-8 of the code page);
//               C-x and A-x type Ctrl and Alt with a letter (A- also with a digit)
//   "text"      types the text
//   poll:N      the next key or shot happens at the N-th key-waiting test from there
//   frame:N     the next key or shot happens at the N-th retrace start waited for
//   shot:FILE   a screenshot (.json, .pgm or .png) when the program next waits
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptStep {
    enum class Kind : uint8_t { key, shot };
    enum class Trigger : uint8_t { wait, poll, frame };
    Kind kind = Kind::key;
    uint16_t word = 0;  // the BIOS word of a key: (scan << 8) | character
    std::string file;   // the file of a shot
    Trigger trigger = Trigger::wait;
    int32_t count = 0;  // N of poll:N or frame:N
};

// Appends the steps of `text` to `steps`. On a bad token returns false and says which in
// `error`; `steps` is then left as it was.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// A token that the script reads back as the key of BIOS word `word` (a name where one
// gives it, such as "PgUp", "S-F4", "a", else key:CC:SS).
std::string key_script_token(uint16_t word);

}  // namespace host
