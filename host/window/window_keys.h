// The window's keyboard: SDL key and text events turned into the words a PC keyboard puts
// into the BIOS buffer.
//
// Keys without a character of their own (function keys, the cursor block, the keypad, Esc,
// Enter, Tab, Backspace, Space, Ctrl-Break) and Ctrl or Alt with a letter come from the key
// events; typed characters come from the text events, so the user's layout decides them. The
// text event that follows a key already handled is dropped. Right Alt with a letter may be
// AltGr: when the layout types a character for it, the character wins, else it is Alt.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

// Up to a few words per event (a text event can carry several characters).
struct KeyWords {
    static constexpr int kCapacity = 32;
    uint16_t word[kCapacity];
    int count = 0;
    void add(uint16_t w) {
        if (count < kCapacity) word[count++] = w;
    }
};

// What a key does in the window itself instead of reaching the program.
// copy_text: Ctrl-Shift-C, as terminals copy, and Ctrl-Insert of the cursor block, the PC's
// own copy key. No program here reads either (Ctrl-C stays the program's, and Ctrl with the
// keypad's Ins still gives the PC's Ctrl-Insert).
enum class WindowAction : uint8_t { none, screenshot, toggle_fullscreen, toggle_recording, copy_text };

struct WindowKeys {
    bool drop_text = false;       // the next text event belongs to a key already handled
    bool altgr_pending = false;   // right Alt with a letter: Alt unless a character follows
    uint16_t altgr_word = 0;

    // A key press (repeats included).
    WindowAction key_down(const SDL_KeyboardEvent& e, KeyWords& out);
    // A text event: UTF-8 characters typed.
    void text_input(const char* utf8, KeyWords& out);
    // After the last event of a batch: a right-Alt key that typed nothing counts as Alt.
    void end_of_events(KeyWords& out);
};

}  // namespace host
