// Reading a key script into steps.
#include "host/key_script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/screenshot.h"
#include "host/utf8.h"
#include "pc/model/codepage.h"
#include "pc/model/keys.h"
#include "pc/model/quoted_text.h"

namespace host {
namespace {

using pc::Key;
using pc::quoted_text;

// A row pairs the spelling used in scripts with its key. Parsing searches the rows by name through
// find_key, and key_script_token searches them by BIOS word, so a new row works in both
// directions.
struct NamedKey {
    const char* name;
    Key key;
};

// The spelling here is the one key_script_token writes. Where two keys give the same word, the
// earlier row is the one written. A name needs at least two characters, because key_token takes a
// one-character token as typed text before it looks here.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", Key::esc},         {"Enter", Key::enter},       {"Tab", Key::tab},
    {"Space", Key::space},     {"Bksp", Key::backspace},    {"F1", Key::f1},
    {"F2", Key::f2},           {"F3", Key::f3},             {"F4", Key::f4},
    {"F5", Key::f5},           {"F6", Key::f6},             {"F7", Key::f7},
    {"F8", Key::f8},           {"F9", Key::f9},             {"F10", Key::f10},
    {"F11", Key::f11},         {"F12", Key::f12},           {"Up", Key::up},
    {"Down", Key::down},       {"Left", Key::left},         {"Right", Key::right},
    {"Home", Key::home},       {"End", Key::end},           {"PgUp", Key::page_up},
    {"PgDn", Key::page_down},  {"Ins", Key::insert},        {"Del", Key::del},
    {"KpUp", Key::kp_up},      {"KpDown", Key::kp_down},    {"KpLeft", Key::kp_left},
    {"KpRight", Key::kp_right}, {"KpHome", Key::kp_home},   {"KpEnd", Key::kp_end},
    {"KpPgUp", Key::kp_page_up}, {"KpPgDn", Key::kp_page_down}, {"KpIns", Key::kp_insert},
    {"KpDel", Key::kp_delete}, {"KpCenter", Key::kp_center}, {"KpEnter", Key::kp_enter},
    {"KpSlash", Key::kp_slash}, {"KpStar", Key::kp_star},   {"KpMinus", Key::kp_minus},
    {"KpPlus", Key::kp_plus},  {"Break", Key::ctrl_break},
};

// Equal lengths are checked first, which keeps the index within b. The casts matter because
// tolower is undefined for negative char values.
bool same_name(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

const NamedKey* find_key(const std::string& name) {
    for (const NamedKey& k : kNamedKeys) {
        if (same_name(name, k.name)) return &k;
    }
    return nullptr;
}

// The code-page byte of the character at `s[*i]`, which is passed; false on malformed UTF-8
// or a character the code page does not have.
bool next_code_page_byte(const std::string& s, size_t* i, uint8_t* out) {
    const Utf8Char c = decode_utf8(reinterpret_cast<const uint8_t*>(s.data()) + *i, s.size() - *i);
    if (c.status != Utf8Char::ok) return false;
    const int b = pc::codepage_byte(c.code_point);
    // A negative result means the code page lacks the character. Both failures return before *i
    // moves, so the caller's position still marks the offending character.
    if (b < 0) return false;
    *i += c.length;
    *out = static_cast<uint8_t>(b);
    return true;
}

// A token that is exactly one character: its code-page byte.
bool single_character(const std::string& token, uint8_t* out) {
    size_t i = 0;
    // The last test refuses longer tokens: "F1" decodes F and stops at 1 of 2 bytes, while a
    // two-byte UTF-8 letter ends exactly at 2 and passes.
    return !token.empty() && next_code_page_byte(token, &i, out) && i == token.size();
}

// Takes one or two hex digits. They are checked by hand because strtoul would also accept blanks
// or a sign; two digits reach at most 0xFF, so the cast loses nothing.
bool parse_hex_byte(const std::string& text, uint8_t* out) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    *out = static_cast<uint8_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// A count of poll:N or frame:N: decimal digits, from 1 to the largest 32-bit count.
bool parse_count(const std::string& text, int32_t* out) {
    if (text.empty()) return false;
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
        // Testing after every digit keeps the 64-bit value from overflowing however long the token
        // is: 2147483647 passes, 2147483648 is refused at its last digit.
        if (value > INT32_MAX) return false;
    }
    *out = static_cast<int32_t>(value);
    return *out >= 1;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The BIOS word of a key token; false when it names no key.
bool key_token(const std::string& token, uint16_t* word) {
    // The single character must be tried first, so that "-" or "5" types itself and never reaches
    // the name lookup.
    uint8_t ch = 0;
    if (single_character(token, &ch)) {
        *word = pc::char_word(ch);
        return true;
    }
    if (starts_with(token, "key:")) {
        // The search starts after the prefix and its colon. In key:1B:01 it finds position 6,
        // which gives cc 0x1B, ss 0x01 and the word 0x011B.
        const size_t colon = token.find(':', 4);
        uint8_t cc = 0, ss = 0;
        if (colon == std::string::npos || !parse_hex_byte(token.substr(4, colon - 4), &cc) ||
            !parse_hex_byte(token.substr(colon + 1), &ss)) {
            return false;
        }
        *word = static_cast<uint16_t>((ss << 8) | cc);
        return true;
    }
    uint8_t modifiers = 0;
    std::string name = token;
    // More than two characters are required, so something must follow the dash. The modifier
    // letter may be in either case; any other letter leaves the name whole.
    if (name.size() > 2 && name[1] == '-') {
        const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (m == 'S') modifiers = pc::kShift;
        else if (m == 'C') modifiers = pc::kCtrl;
        else if (m == 'A') modifiers = pc::kAlt;
        if (modifiers != 0) name = name.substr(2);
    }
    // One character after a modifier is never a table name, so it is settled here. C-c gives 0x43
    // & 0x1F = 3. S- with a character is refused: a capital is written as the character itself.
    if (modifiers != 0 && name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (modifiers == pc::kCtrl && std::isalpha(c)) {
            *word = pc::char_word(static_cast<uint8_t>(std::toupper(c) & 0x1F));
            return true;
        }
        if (modifiers == pc::kAlt && std::isalnum(c)) {
            *word = pc::alt_char_word(c);
            // A word of 0 stands for no key here and makes the token unknown.
            return *word != 0;
        }
        return false;
    }
    const NamedKey* k = find_key(name);
    // Not every key stores a word with every modifier; such a combination is refused just like an
    // unknown name.
    if (k == nullptr || !pc::key_stores_word(k->key, modifiers)) return false;
    *word = pc::key_word(k->key, modifiers);
    return true;
}

}  // namespace

std::string key_script_token(uint16_t word) {
    // A name first (S-, C-, A- before it), then a character, Ctrl or Alt with a letter, and
    // key:CC:SS for the rest: each is read back as `word` by key_token above.
    constexpr struct {
        uint8_t modifiers;
        const char* prefix;
    } kPrefixes[] = {{0, ""}, {pc::kShift, "S-"}, {pc::kCtrl, "C-"}, {pc::kAlt, "A-"}};
    // Unmodified names are tried before modified ones, and the first match is returned.
    for (const auto& p : kPrefixes) {
        for (const NamedKey& k : kNamedKeys) {
            if (pc::key_stores_word(k.key, p.modifiers) && pc::key_word(k.key, p.modifiers) == word) {
                return std::string(p.prefix) + k.name;
            }
        }
    }
    // Starts above the blank, which would separate tokens instead of being one, and stops before
    // 0x7F.
    for (unsigned c = 0x21; c < 0x7F; ++c) {
        if (pc::char_word(static_cast<uint8_t>(c)) == word) return std::string(1, static_cast<char>(c));
    }
    for (unsigned c = 'a'; c <= 'z'; ++c) {
        // Lower-case letters give the same control code as the capitals key_token uses: 0x61 &
        // 0x1F and 0x41 & 0x1F are both 1.
        if (pc::char_word(static_cast<uint8_t>(c & 0x1F)) == word) return std::string("C-") + static_cast<char>(c);
    }
    for (unsigned c = '0'; c <= 'z'; ++c) {
        // The range from '0' to 'z' also spans punctuation and capitals, which the tests drop.
        // Word 0 must not match, since key_token refuses an Alt token that yields 0.
        if (std::isalnum(static_cast<int>(c)) && !std::isupper(static_cast<int>(c)) &&
            pc::alt_char_word(static_cast<uint8_t>(c)) == word && word != 0) {
            return std::string("A-") + static_cast<char>(c);
        }
    }
    char token[16];
    // The character is the low byte and comes first, so 0x011B becomes key:1B:01. Nine characters
    // and the terminator fit the buffer.
    std::snprintf(token, sizeof token, "key:%02X:%02X", word & 0xFF, word >> 8);
    return token;
}

bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    // Steps collect here and reach the caller's vector only after the whole text has parsed, so an
    // error part-way leaves `steps` untouched.
    std::vector<ScriptStep> parsed;
    bool pending = false;  // a poll: or frame: waits for its key or shot
    ScriptStep::Trigger trigger = ScriptStep::Trigger::wait;
    int32_t count = 0;
    std::string pending_token;

    // Gives the step the waiting trigger and count, then resets them, so a trigger serves one step
    // only: in poll:3 "ab" the a gets poll 3 and the b a plain wait.
    const auto add = [&](ScriptStep step) {
        step.trigger = trigger;
        step.count = count;
        parsed.push_back(std::move(step));
        pending = false;
        trigger = ScriptStep::Trigger::wait;
        count = 0;
    };
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };

    size_t i = 0;
    while (i < text.size()) {
        if (is_space(text[i])) {
            ++i;
            continue;
        }
        // "text": up to the closing quote, blanks included. A lone quote types itself.
        if (text[i] == '"' && i + 1 < text.size() && !is_space(text[i + 1])) {
            // There is no escape, so the next quote always ends the text. An empty "" adds no
            // step, and a waiting poll: or frame: then stays pending for the next token.
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unterminated text in the key script: " + quoted_text(text.substr(i));
                return false;
            }
            if (close + 1 < text.size() && !is_space(text[close + 1])) {
                error = "a blank must follow the closing quote in the key script: " +
                        quoted_text(text.substr(i, close + 2 - i));
                return false;
            }
            const std::string typed = text.substr(i + 1, close - i - 1);
            for (size_t k = 0; k < typed.size();) {
                uint8_t b = 0;
                // k moves on by the whole UTF-8 character, so each one makes a single step
                // whatever its length in bytes.
                if (!next_code_page_byte(typed, &k, &b)) {
                    error = "a character of the text \"" + quoted_text(typed) + "\" is not in the code page";
                    return false;
                }
                ScriptStep step;
                step.word = pc::char_word(b);
                add(step);
            }
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !is_space(text[end])) ++end;
        const std::string token = text.substr(i, end - i);
        // Moving on before the token is examined lets each branch below simply continue.
        i = end;

        // These prefixes are matched in lower case only, unlike key names.
        if (starts_with(token, "poll:") || starts_with(token, "frame:")) {
            const bool poll = token[0] == 'p';
            // There is room for one trigger per step, so a second one in a row is an error and
            // does not replace the first.
            if (pending) {
                error = "\"" + quoted_text(token) + "\" follows \"" + quoted_text(pending_token) + "\" without a key or shot between";
                return false;
            }
            if (!parse_count(token.substr(poll ? 5 : 6), &count)) {
                error = "bad count in \"" + quoted_text(token) + "\" (a whole number from 1 to 2147483647)";
                return false;
            }
            pending = true;
            pending_token = token;
            trigger = poll ? ScriptStep::Trigger::poll : ScriptStep::Trigger::frame;
            continue;
        }
        // A shot goes through add like a key, so it uses up a waiting trigger too.
        if (starts_with(token, "shot:")) {
            ScriptStep step;
            step.kind = ScriptStep::Kind::shot;
            step.file = token.substr(5);
            if (!is_screenshot_name(step.file)) {
                error = "\"" + quoted_text(token) + "\": a screenshot file ends in .json, .pgm or .png";
                return false;
            }
            add(step);
            continue;
        }
        ScriptStep step;
        if (!key_token(token, &step.word)) {
            error = "unknown key \"" + quoted_text(token) + "\" in the key script";
            return false;
        }
        add(step);
    }
    // A trigger left over has no step to carry it and would otherwise vanish silently.
    if (pending) {
        error = "\"" + quoted_text(pending_token) + "\" at the end of the key script: a key or shot must follow";
        return false;
    }
    steps.insert(steps.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace host
