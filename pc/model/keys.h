// The keys of a PC keyboard and the words the BIOS stores for them.
//
// A word is (scan code << 8) | character code, as the keyboard interrupt puts it into the
// BIOS buffer of an enhanced (101/102-key) keyboard: the separate cursor block has the
// character E0h, keypad Enter and keypad slash the scan code E0h, function and other keys
// without a character the character 00h. The front ends and the key script all go through
// these tables, so a key reads the same whichever way it was typed.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>

namespace pc {

enum class Key : uint8_t {
    esc, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    enter, tab, backspace, space,
    // the separate cursor block
    home, up, page_up, left, right, end, down, page_down, insert, del,
    // the numeric keypad
    kp_home, kp_up, kp_page_up, kp_left, kp_center, kp_right, kp_end, kp_down, kp_page_down,
    kp_insert, kp_delete, kp_enter, kp_slash, kp_star, kp_minus, kp_plus,
    ctrl_break,
};

constexpr uint8_t kShift = 1, kCtrl = 2, kAlt = 4;

// The word for `key` with the modifiers held (the strongest of Alt, Ctrl, Shift counts, as on
// a PC). `num_lock` selects the digits of the keypad keys. Returns 0 for a combination that
// gives no key (the PC stores nothing for it), except ctrl_break, whose word is 0 by nature:
// check `key_stores_word` first.
uint16_t key_word(Key key, uint8_t modifiers, bool num_lock = false);
bool key_stores_word(Key key, uint8_t modifiers);

// The word for a typed character of the code page: the scan code of its key on a US layout
// where it has one (letters, digits, punctuation, control characters from Ctrl+letter),
// else scan code 0 (a character entered by its code).
uint16_t char_word(uint8_t character);
// Alt with a letter or digit key: character 0 and the key's scan code; 0 if none.
uint16_t alt_char_word(uint8_t character);

}  // namespace pc
