/*
 * Turns SDL key presses and typed text into BIOS key words, or into actions for the window itself.
 * A press is tried first as a window shortcut, then as a key with a fixed PC code, then as an Alt
 * or Ctrl combination; what remains is left to the text event, where the keyboard layout has been
 * applied. Two pieces of state link the calls: drop_text discards the text that follows a press
 * already dealt with, and a right-Alt word waits until text replaces it or end_of_events delivers
 * it. The caller therefore calls end_of_events once the waiting events are read.
 */
#include "host/window/window_keys.h"

#include <cstring>

#include "host/utf8.h"
#include "pc/model/codepage.h"
#include "pc/model/keys.h"

namespace host {
namespace {

using pc::Key;

// The PC key of each SDL scan code that has one; false for keys typed as characters.
bool pc_key_of(SDL_Scancode s, Key* key) {
    switch (s) {
        case SDL_SCANCODE_ESCAPE: *key = Key::esc; return true;
        case SDL_SCANCODE_F1: *key = Key::f1; return true;
        case SDL_SCANCODE_F2: *key = Key::f2; return true;
        case SDL_SCANCODE_F3: *key = Key::f3; return true;
        case SDL_SCANCODE_F4: *key = Key::f4; return true;
        case SDL_SCANCODE_F5: *key = Key::f5; return true;
        case SDL_SCANCODE_F6: *key = Key::f6; return true;
        case SDL_SCANCODE_F7: *key = Key::f7; return true;
        case SDL_SCANCODE_F8: *key = Key::f8; return true;
        case SDL_SCANCODE_F9: *key = Key::f9; return true;
        case SDL_SCANCODE_F10: *key = Key::f10; return true;
        case SDL_SCANCODE_F11: *key = Key::f11; return true;
        case SDL_SCANCODE_F12: *key = Key::f12; return true;
        case SDL_SCANCODE_RETURN: *key = Key::enter; return true;
        case SDL_SCANCODE_TAB: *key = Key::tab; return true;
        case SDL_SCANCODE_BACKSPACE: *key = Key::backspace; return true;
        case SDL_SCANCODE_SPACE: *key = Key::space; return true;
        case SDL_SCANCODE_HOME: *key = Key::home; return true;
        case SDL_SCANCODE_UP: *key = Key::up; return true;
        case SDL_SCANCODE_PAGEUP: *key = Key::page_up; return true;
        case SDL_SCANCODE_LEFT: *key = Key::left; return true;
        case SDL_SCANCODE_RIGHT: *key = Key::right; return true;
        case SDL_SCANCODE_END: *key = Key::end; return true;
        case SDL_SCANCODE_DOWN: *key = Key::down; return true;
        case SDL_SCANCODE_PAGEDOWN: *key = Key::page_down; return true;
        case SDL_SCANCODE_INSERT: *key = Key::insert; return true;
        case SDL_SCANCODE_DELETE: *key = Key::del; return true;
        case SDL_SCANCODE_KP_7: *key = Key::kp_home; return true;
        case SDL_SCANCODE_KP_8: *key = Key::kp_up; return true;
        case SDL_SCANCODE_KP_9: *key = Key::kp_page_up; return true;
        case SDL_SCANCODE_KP_4: *key = Key::kp_left; return true;
        case SDL_SCANCODE_KP_5: *key = Key::kp_center; return true;
        case SDL_SCANCODE_KP_6: *key = Key::kp_right; return true;
        case SDL_SCANCODE_KP_1: *key = Key::kp_end; return true;
        case SDL_SCANCODE_KP_2: *key = Key::kp_down; return true;
        case SDL_SCANCODE_KP_3: *key = Key::kp_page_down; return true;
        case SDL_SCANCODE_KP_0: *key = Key::kp_insert; return true;
        case SDL_SCANCODE_KP_PERIOD: *key = Key::kp_delete; return true;
        case SDL_SCANCODE_KP_ENTER: *key = Key::kp_enter; return true;
        case SDL_SCANCODE_KP_DIVIDE: *key = Key::kp_slash; return true;
        case SDL_SCANCODE_KP_MULTIPLY: *key = Key::kp_star; return true;
        case SDL_SCANCODE_KP_MINUS: *key = Key::kp_minus; return true;
        case SDL_SCANCODE_KP_PLUS: *key = Key::kp_plus; return true;
        default: return false;
    }
}

}  // namespace

WindowAction WindowKeys::key_down(const SDL_KeyboardEvent& e, KeyWords& out) {
    end_of_events(out);  // a right-Alt key left open by the key before
    // A key such as F12 types no text, so its flag may still be set; left standing, it would
    // swallow the next key's character.
    drop_text = false;
    const SDL_Keysym& k = e.keysym;
    uint8_t mods = 0;
    if (k.mod & KMOD_SHIFT) mods |= pc::kShift;
    if (k.mod & KMOD_CTRL) mods |= pc::kCtrl;
    if (k.mod & KMOD_ALT) mods |= pc::kAlt;
    bool num_lock = (k.mod & KMOD_NUM) != 0;

    // mods holds only Shift, Ctrl and Alt, so Num Lock does not hinder the shortcut; F12 with one
    // of those three goes on to the program as an ordinary key.
    if (k.scancode == SDL_SCANCODE_F12 && mods == 0) {
        drop_text = true;
        return WindowAction::screenshot;
    }
    // Ctrl-Alt-F5 starts and stops a recording, as PC emulators commonly have it; X servers
    // and Wayland desktops keep that one for switching to a text console, so Ctrl-Shift-F5
    // does the same.
    if (k.scancode == SDL_SCANCODE_F5 && (mods == (pc::kCtrl | pc::kAlt) || mods == (pc::kCtrl | pc::kShift))) {
        drop_text = true;
        return WindowAction::toggle_recording;
    }
    // C is matched by the layout's symbol, Insert by its position. This must come before the
    // Ctrl-letter case below, which would send Ctrl-Shift-C to the program as code 3.
    if ((k.sym == SDLK_c && mods == (pc::kCtrl | pc::kShift)) ||
        (k.scancode == SDL_SCANCODE_INSERT && mods == pc::kCtrl)) {
        drop_text = true;
        return WindowAction::copy_text;
    }
    if (k.scancode == SDL_SCANCODE_RETURN && (mods & pc::kAlt)) {
        drop_text = true;
        return WindowAction::toggle_fullscreen;
    }
    if ((k.scancode == SDL_SCANCODE_PAUSE || k.scancode == SDL_SCANCODE_SCROLLLOCK) &&
        (mods & pc::kCtrl)) {
        out.add(pc::key_word(Key::ctrl_break, 0));
        drop_text = true;
        return WindowAction::none;
    }
    Key key;
    if (pc_key_of(k.scancode, &key)) {
        // A combination that stores no word still ends here with its text dropped, so it cannot
        // come back as a plain character.
        if (pc::key_stores_word(key, mods)) out.add(pc::key_word(key, mods, num_lock));
        drop_text = true;  // Space and the keypad also send their character as text
        return WindowAction::none;
    }
    bool letter = k.sym >= SDLK_a && k.sym <= SDLK_z;
    bool digit = k.sym >= SDLK_0 && k.sym <= SDLK_9;
    if ((mods & pc::kAlt) && (letter || digit)) {
        // SDL's symbols for letters and digits are their ASCII codes, lower case even with Shift:
        // Alt-Shift-A passes 97.
        uint16_t w = pc::alt_char_word(static_cast<uint8_t>(k.sym));
        if ((k.mod & KMOD_LALT) || (mods & pc::kCtrl)) {
            out.add(w);
            drop_text = true;
        } else {
            // Right Alt alone may be AltGr, which types a character on many layouts. Whether it
            // does shows only when a text event follows, so the word is held back instead of
            // added.
            altgr_pending = true;
            altgr_word = w;
        }
        return WindowAction::none;
    }
    if ((mods & pc::kCtrl) && letter) {
        // Letters become control codes 1 to 26: for Ctrl-C, 99 - 97 + 1 = 3.
        out.add(pc::char_word(static_cast<uint8_t>(k.sym - SDLK_a + 1)));
        drop_text = true;
    }
    return WindowAction::none;
}

void WindowKeys::text_input(const char* utf8, KeyWords& out) {
    altgr_pending = false;  // the layout typed a character for the right-Alt key
    if (drop_text) {
        drop_text = false;
        return;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
    size_t rest = std::strlen(utf8);
    while (rest > 0) {
        const Utf8Char c = decode_utf8(p, rest);
        // Malformed input and characters without a code page byte add no word, but their length is
        // still skipped so that the rest of the text gets through.
        const int b = c.status == Utf8Char::ok ? pc::codepage_byte(c.code_point) : -1;
        if (b >= 0) out.add(pc::char_word(static_cast<uint8_t>(b)));
        p += c.length;
        rest -= c.length;
    }
}

// Delivers the held right-Alt word when no text event claimed it. Clearing the flag first makes a
// second call harmless: key_down calls this too, so that the word precedes those of the next key.
void WindowKeys::end_of_events(KeyWords& out) {
    if (!altgr_pending) return;
    altgr_pending = false;
    out.add(altgr_word);
}

}  // namespace host
