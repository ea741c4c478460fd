// The page's keyboard: KeyboardEvent.code (the physical key) and .key (what the layout
// types) turned into the words a PC keyboard puts into the BIOS buffer, as the window does.
//
// Keys without a character of their own (function keys, the cursor block, the keypad, Esc,
// Enter, Tab, Backspace, Space, Ctrl-Break) and Ctrl or Alt with a letter come from the
// physical key; other keys type the character the layout gives them (AltGr included).
#pragma once

#include <cstdint>

#include "host/web/page_api.h"

namespace host {

struct PageKey {
    PageAction action = PageAction::none;
    uint16_t word = 0;      // the BIOS word, when `typed`
    bool typed = false;     // a word for the program (Ctrl-Break's word is 0)
    bool handled = false;   // the page keeps the key from the browser
};

// Modifier bits as pc::kShift, pc::kCtrl, pc::kAlt; `alt_graph`: the layout's AltGr is held.
PageKey page_key_down(const char* code, const char* key, uint8_t modifiers, bool num_lock,
                      bool alt_graph);

// The word of one typed character (UTF-8, from the page's text key); 0 when the code page
// has no such character.
uint16_t page_char_word(const char* utf8);

}  // namespace host
