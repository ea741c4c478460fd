/*
 * Turns one browser key event into either an action for the page or a BIOS word for the program.
 * page_key_down tries its cases in a fixed order and returns at the first match: the page's own
 * shortcuts, Ctrl-Break, the keys of the table, Alt with a letter or digit, Ctrl with a letter,
 * and last the text the layout gives. Moving a case changes which one wins. No state is kept
 * between calls.
 */
#include "host/web/page_keys.h"

#include <cstring>

#include "host/utf8.h"
#include "pc/model/codepage.h"
#include "pc/model/keys.h"

namespace host {
namespace {

using pc::Key;

struct CodeKey {
    Key key;
    const char* code;  // KeyboardEvent.code
};

// The PC key of each physical key that has one; the rest type characters.
constexpr CodeKey kCodeKeys[] = {
    {Key::esc, "Escape"},        {Key::f1, "F1"},           {Key::f2, "F2"},
    {Key::f3, "F3"},             {Key::f4, "F4"},           {Key::f5, "F5"},
    {Key::f6, "F6"},             {Key::f7, "F7"},           {Key::f8, "F8"},
    {Key::f9, "F9"},             {Key::f10, "F10"},         {Key::f11, "F11"},
    {Key::f12, "F12"},           {Key::enter, "Enter"},     {Key::tab, "Tab"},
    {Key::backspace, "Backspace"}, {Key::space, "Space"},   {Key::home, "Home"},
    {Key::up, "ArrowUp"},        {Key::page_up, "PageUp"},  {Key::left, "ArrowLeft"},
    {Key::right, "ArrowRight"},  {Key::end, "End"},         {Key::down, "ArrowDown"},
    {Key::page_down, "PageDown"}, {Key::insert, "Insert"},  {Key::del, "Delete"},
    {Key::kp_home, "Numpad7"},   {Key::kp_up, "Numpad8"},   {Key::kp_page_up, "Numpad9"},
    {Key::kp_left, "Numpad4"},   {Key::kp_center, "Numpad5"}, {Key::kp_right, "Numpad6"},
    {Key::kp_end, "Numpad1"},    {Key::kp_down, "Numpad2"}, {Key::kp_page_down, "Numpad3"},
    {Key::kp_insert, "Numpad0"}, {Key::kp_delete, "NumpadDecimal"},
    {Key::kp_enter, "NumpadEnter"}, {Key::kp_slash, "NumpadDivide"},
    {Key::kp_star, "NumpadMultiply"}, {Key::kp_minus, "NumpadSubtract"},
    {Key::kp_plus, "NumpadAdd"},
};

// Compares whole names, and leaves `*key` unwritten when it returns false.
bool pc_key_of(const char* code, Key* key) {
    for (const CodeKey& k : kCodeKeys) {
        if (std::strcmp(code, k.code) == 0) {
            *key = k.key;
            return true;
        }
    }
    return false;
}

// The lower-case letter or digit of "KeyA".."KeyZ", "Digit0".."Digit9"; 0 for other keys.
char letter_or_digit(const char* code) {
    // The tests run left to right and stop at the first failure, so a short string such as "Key"
    // is not read past its terminator. "KeyQ" gives 'q'.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        return static_cast<char>(code[3] - 'A' + 'a');
    }
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0') {
        return code[5];
    }
    return 0;
}

}  // namespace

uint16_t page_char_word(const char* utf8) {
    const size_t length = std::strlen(utf8);
    if (length == 0) return 0;
    const Utf8Char c = decode_utf8(reinterpret_cast<const uint8_t*>(utf8), length);
    // The text must be exactly one character. A named key such as "Shift" decodes to 'S' with
    // length 1 of 5, and so gives 0.
    if (c.status != Utf8Char::ok || c.length != length) return 0;
    const int b = pc::codepage_byte(c.code_point);
    return b > 0 ? pc::char_word(static_cast<uint8_t>(b)) : 0;
}

PageKey page_key_down(const char* code, const char* key, uint8_t mods, bool num_lock,
                      bool alt_graph) {
    PageKey out;
    // Some systems report AltGr as Ctrl and Alt together. With both bits cleared, the character
    // reaches the last case instead of being taken for an Alt or Ctrl key.
    if (alt_graph) mods &= static_cast<uint8_t>(~(pc::kCtrl | pc::kAlt));
    // Ctrl-F12, which none of the programs takes: the keyboard leaves the picture, so that
    // Tab walks the page's controls.
    if (std::strcmp(code, "F12") == 0 && mods == pc::kCtrl) {
        out.action = PageAction::leave_picture;
        out.handled = true;
        return out;
    }
    // The modifiers are compared whole, so Shift-F12 or Alt-F12 passes on to the table as a PC
    // key.
    if (std::strcmp(code, "F12") == 0 && mods == 0) {
        out.action = PageAction::screenshot;
        out.handled = true;
        return out;
    }
    // Ctrl-Shift-F5 (and Ctrl-Alt-F5) starts and stops a recording, as in the window.
    if (std::strcmp(code, "F5") == 0 &&
        (mods == (pc::kCtrl | pc::kAlt) || mods == (pc::kCtrl | pc::kShift))) {
        out.action = PageAction::toggle_recording;
        out.handled = true;
        return out;
    }
    // Must come before the table, which holds Enter too. Only the Alt bit is tested, so
    // Ctrl-Alt-Enter also matches.
    if (std::strcmp(code, "Enter") == 0 && (mods & pc::kAlt)) {
        out.action = PageAction::toggle_fullscreen;
        out.handled = true;
        return out;
    }
    if ((std::strcmp(code, "Pause") == 0 || std::strcmp(code, "ScrollLock") == 0 ||
         std::strcmp(code, "Cancel") == 0) && (mods & pc::kCtrl)) {
        out.word = pc::key_word(Key::ctrl_break, 0);
        out.typed = out.handled = true;
        return out;
    }
    Key k;
    if (pc_key_of(code, &k)) {
        // Set even when the key stores no word, so the browser does not act on it.
        out.handled = true;
        if (pc::key_stores_word(k, mods)) {
            out.word = pc::key_word(k, mods, num_lock);
            out.typed = true;
        }
        return out;
    }
    const char c = letter_or_digit(code);
    // Alt is tested before Ctrl, so Ctrl-Alt-A counts as Alt-A.
    if ((mods & pc::kAlt) && c != 0) {
        out.word = pc::alt_char_word(static_cast<uint8_t>(c));
        out.typed = out.handled = out.word != 0;
        return out;
    }
    if ((mods & pc::kCtrl) && c >= 'a' && c <= 'z') {
        // Letters become control codes 1 to 26: Ctrl-C is 'c' - 'a' + 1 = 3.
        out.word = pc::char_word(static_cast<uint8_t>(c - 'a' + 1));
        out.typed = out.handled = true;
        return out;
    }
    // Shift may be held, as `key` already reflects it.
    if ((mods & (pc::kCtrl | pc::kAlt)) == 0) {
        out.word = page_char_word(key);
        out.typed = out.handled = out.word != 0;
    }
    return out;
}

}  // namespace host
