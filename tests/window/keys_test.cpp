// The window's keyboard: SDL events to the words the BIOS buffer receives.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/window/window_keys.h"

namespace {

using host::KeyWords;
using host::WindowAction;
using host::WindowKeys;

SDL_KeyboardEvent key_event(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.keysym.scancode = scancode;
    e.keysym.sym = sym;
    e.keysym.mod = mod;
    return e;
}

// A key press as SDL delivers it: the key event, the text event when the key types text,
// then the end of the batch. Returns the words in order.
std::vector<uint16_t> press(WindowKeys& keys, SDL_Scancode scancode, SDL_Keycode sym,
                            Uint16 mod, const char* text = nullptr,
                            WindowAction* action = nullptr) {
    KeyWords out;
    WindowAction a = keys.key_down(key_event(scancode, sym, mod), out);
    if (action) *action = a;
    if (text) keys.text_input(text, out);
    keys.end_of_events(out);
    return std::vector<uint16_t>(out.word, out.word + out.count);
}

// The word the runner's key script gives a token; false when the token names no key.
bool script_word(const std::string& token, uint16_t* word) {
    std::vector<host::ScriptStep> steps;
    std::string error;
    if (!host::parse_key_script(token, steps, error) || steps.size() != 1) return false;
    *word = steps[0].word;
    return true;
}

struct NamedKey {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    const char* text;  // what the key types with NumLock off and no modifier, if anything
};

// Every key name of the key script, as the window's keyboard presses it.
const NamedKey kNamedKeys[] = {
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, nullptr},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, " "},
    {"Bksp", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, nullptr},
    {"F2", SDL_SCANCODE_F2, SDLK_F2, nullptr},
    {"F3", SDL_SCANCODE_F3, SDLK_F3, nullptr},
    {"F4", SDL_SCANCODE_F4, SDLK_F4, nullptr},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, nullptr},
    {"F6", SDL_SCANCODE_F6, SDLK_F6, nullptr},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, nullptr},
    {"F8", SDL_SCANCODE_F8, SDLK_F8, nullptr},
    {"F9", SDL_SCANCODE_F9, SDLK_F9, nullptr},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, nullptr},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, nullptr},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, nullptr},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, nullptr},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, nullptr},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, nullptr},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, nullptr},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, nullptr},
    {"End", SDL_SCANCODE_END, SDLK_END, nullptr},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, nullptr},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, nullptr},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, nullptr},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, nullptr},
    {"KpUp", SDL_SCANCODE_KP_8, SDLK_KP_8, nullptr},
    {"KpDown", SDL_SCANCODE_KP_2, SDLK_KP_2, nullptr},
    {"KpLeft", SDL_SCANCODE_KP_4, SDLK_KP_4, nullptr},
    {"KpRight", SDL_SCANCODE_KP_6, SDLK_KP_6, nullptr},
    {"KpHome", SDL_SCANCODE_KP_7, SDLK_KP_7, nullptr},
    {"KpEnd", SDL_SCANCODE_KP_1, SDLK_KP_1, nullptr},
    {"KpPgUp", SDL_SCANCODE_KP_9, SDLK_KP_9, nullptr},
    {"KpPgDn", SDL_SCANCODE_KP_3, SDLK_KP_3, nullptr},
    {"KpIns", SDL_SCANCODE_KP_0, SDLK_KP_0, nullptr},
    {"KpDel", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, nullptr},
    {"KpCenter", SDL_SCANCODE_KP_5, SDLK_KP_5, nullptr},
    {"KpEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, nullptr},
    {"KpSlash", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "/"},
    {"KpStar", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "*"},
    {"KpMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-"},
    {"KpPlus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "+"},
};

// Each named key, alone and with Shift, Ctrl and Alt, gives the key script's word, or no
// word where the script says the combination stores none. Plain F12, Alt-Enter and Ctrl-Ins
// belong to the window.
TEST(WindowKeys, EveryKeyScriptNameWithEveryModifier) {
    struct Prefix {
        const char* text;
        Uint16 mod;
    } prefixes[] = {{"", KMOD_NONE}, {"S-", KMOD_LSHIFT}, {"C-", KMOD_LCTRL}, {"A-", KMOD_LALT}};
    for (const NamedKey& k : kNamedKeys) {
        for (const Prefix& p : prefixes) {
            std::string token = std::string(p.text) + k.name;
            SCOPED_TRACE(token);
            WindowKeys keys;
            WindowAction action = WindowAction::none;
            // Shift changes the text of the typing keys only in ways the key event decides.
            const char* text = p.mod == KMOD_NONE || p.mod == KMOD_LSHIFT ? k.text : nullptr;
            std::vector<uint16_t> words = press(keys, k.scancode, k.sym, p.mod, text, &action);
            uint16_t expected = 0;
            bool stores = script_word(token, &expected);
            if (token == "F12") {
                EXPECT_EQ(action, WindowAction::screenshot);
                EXPECT_TRUE(words.empty());
            } else if (token == "A-Enter") {
                EXPECT_EQ(action, WindowAction::toggle_fullscreen);
                EXPECT_TRUE(words.empty());
            } else if (token == "C-Ins") {
                EXPECT_EQ(action, WindowAction::copy_text);
                EXPECT_TRUE(words.empty());
            } else if (stores) {
                EXPECT_EQ(action, WindowAction::none);
                ASSERT_EQ(words.size(), 1u);
                EXPECT_EQ(words[0], expected) << std::hex << words[0] << " vs " << expected;
            } else {
                EXPECT_TRUE(words.empty()) << std::hex << words[0];
            }
        }
    }
}

// Ctrl-Alt-F5 and Ctrl-Shift-F5 start and stop a recording and reach no program; F5 with one
// modifier still does.
TEST(WindowKeys, CtrlAltF5RecordsInTheWindow) {
    const struct {
        Uint16 mod;
        WindowAction action;
    } cases[] = {
        {KMOD_LCTRL | KMOD_LALT, WindowAction::toggle_recording},
        {KMOD_RCTRL | KMOD_RALT, WindowAction::toggle_recording},
        {KMOD_LCTRL | KMOD_LSHIFT, WindowAction::toggle_recording},
        {KMOD_LCTRL, WindowAction::none},
        {KMOD_LALT, WindowAction::none},
        {KMOD_LSHIFT | KMOD_LALT, WindowAction::none},
    };
    for (const auto& c : cases) {
        WindowKeys keys;
        WindowAction action = WindowAction::none;
        std::vector<uint16_t> words = press(keys, SDL_SCANCODE_F5, SDLK_F5, c.mod, nullptr, &action);
        EXPECT_EQ(action, c.action) << c.mod;
        if (c.action == WindowAction::toggle_recording) {
            EXPECT_TRUE(words.empty()) << c.mod;
        }
    }
}

// Ctrl-Shift-C and Ctrl with the cursor block's Insert copy the text screen and reach no
// program; Ctrl-C, Shift-C and Ctrl with the keypad's Ins still do.
TEST(WindowKeys, CopyKeysBelongToTheWindow) {
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;
        WindowAction action;
        std::vector<uint16_t> words;
    } cases[] = {
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, nullptr, WindowAction::copy_text, {}},
        {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL | KMOD_RSHIFT, nullptr, WindowAction::copy_text, {}},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_RCTRL, nullptr, WindowAction::copy_text, {}},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, WindowAction::none, {0x2E03}},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LSHIFT, "C", WindowAction::none, {0x2E43}},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT, nullptr, WindowAction::none, {0x52E0}},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LCTRL, nullptr, WindowAction::none, {0x9200}},
    };
    for (const auto& c : cases) {
        WindowKeys keys;
        WindowAction action = WindowAction::none;
        std::vector<uint16_t> words = press(keys, c.scancode, c.sym, c.mod, c.text, &action);
        EXPECT_EQ(action, c.action) << c.scancode << " " << c.mod;
        EXPECT_EQ(words, c.words) << c.scancode << " " << c.mod;
    }
    // The text event SDL sends after Ctrl-Shift-C types nothing either.
    WindowKeys keys;
    std::vector<uint16_t> words = press(keys, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, "C");
    EXPECT_TRUE(words.empty());
}

// A few words spelled out, so that the table above cannot agree with the script on a wrong
// reading of the keyboard.
TEST(WindowKeys, WordsOfTheEnhancedKeyboard) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;
        uint16_t word;
    } cases[] = {
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, 0x3B00},
        {SDL_SCANCODE_F10, SDLK_F10, KMOD_RSHIFT, nullptr, 0x5D00},
        {SDL_SCANCODE_F7, SDLK_F7, KMOD_RCTRL, nullptr, 0x6400},
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_RALT, nullptr, 0x6800},
        {SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, nullptr, 0x8800},  // reaches the program
        {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, 0x48E0},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, nullptr, 0x73E0},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_RCTRL, nullptr, 0x91E0},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, nullptr, 0x49E0},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, nullptr, 0x4900},
        // NumLock on: the keypad types its digits, with the keypad's scan codes; Shift
        // turns the cursor keys back.
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", 0x4737},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".", 0x532E},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, nullptr, 0x4800},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, nullptr, 0xE00D},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, "/", 0xE02F},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, 0x0000},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL, nullptr, 0x0000},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", 0x3920},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, 0x0F00},
        // Ctrl and Alt with letters and digits.
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, 0x2E03},
        {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", 0x2D00},
        {SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1", 0x7800},
        // Typed characters come from the text, with the scan code of their key.
        {SDL_SCANCODE_P, SDLK_p, KMOD_LSHIFT, "P", 0x1950},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, "?", 0x353F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.scancode) << " mod "
                                        << std::hex << c.mod);
        WindowKeys keys;
        std::vector<uint16_t> words = press(keys, c.scancode, c.sym, c.mod, c.text);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0], c.word) << std::hex << words[0];
    }
}

// Characters of the user's layout reach the program as code-page bytes: the Polish letters
// with scan code 0, characters the code page lacks not at all.
TEST(WindowKeys, TypedTextInTheCodePage) {
    struct Case {
        const char* text;
        std::vector<uint16_t> words;
    } cases[] = {
        {"\xC5\x82", {0x0092}},                       // ł
        {"\xC5\x81", {0x009C}},                       // Ł
        {"\xC4\x85\xC5\xBC", {0x0086, 0x00A7}},       // ąż
        {"a1", {0x1E61, 0x0231}},
        {"\xE2\x82\xAC", {}},                         // € is not in the code page
        {"\xE2\x95\x90", {0x00CD}},                   // a box-drawing line
        {"\xC3", {}},                                 // cut short
        {"\x80z", {0x2C7A}},                          // a stray continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WindowKeys keys;
        KeyWords out;
        keys.text_input(c.text, out);
        EXPECT_EQ(std::vector<uint16_t>(out.word, out.word + out.count), c.words);
    }
}

// Right Alt is AltGr on many layouts: the character it types wins; when it types none it
// is Alt.
TEST(WindowKeys, RightAltTypesOrIsAlt) {
    WindowKeys keys;
    EXPECT_EQ(press(keys, SDL_SCANCODE_L, SDLK_l, KMOD_RALT, "\xC5\x82"),
              std::vector<uint16_t>{0x0092});
    EXPECT_EQ(press(keys, SDL_SCANCODE_X, SDLK_x, KMOD_RALT), std::vector<uint16_t>{0x2D00});
    // A right-Alt key left open is settled by the next key event at the latest.
    KeyWords out;
    keys.key_down(key_event(SDL_SCANCODE_X, SDLK_x, KMOD_RALT), out);
    keys.key_down(key_event(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE), out);
    EXPECT_EQ(std::vector<uint16_t>(out.word, out.word + out.count),
              (std::vector<uint16_t>{0x2D00, 0x011B}));
}

}  // namespace
