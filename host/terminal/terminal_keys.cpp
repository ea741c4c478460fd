#include "host/terminal/terminal_keys.h"

#include <cstring>

#include "host/utf8.h"
#include "pc/model/codepage.h"
#include "pc/model/keys.h"

namespace host {
namespace {

using pc::Key;

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;  // longer escape sequences are dropped as noise
constexpr int kMaxParams = 4;

// Modifiers as xterm encodes them in a parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
uint8_t pc_modifiers(int xterm_parameter) {
    int bits = xterm_parameter - 1;
    if (bits <= 0) return 0;
    uint8_t m = 0;
    if (bits & 1) m |= pc::kShift;
    if (bits & (2 | 8)) m |= pc::kAlt;
    if (bits & 4) m |= pc::kCtrl;
    return m;
}

void add_key(std::vector<uint16_t>& words, Key key, uint8_t modifiers) {
    if (pc::key_stores_word(key, modifiers)) words.push_back(pc::key_word(key, modifiers));
}

// A character typed with modifiers (xterm's ESC [ 27 ; m ; c ~ and the ESC [ c ; m u form).
void add_modified_char(std::vector<uint16_t>& words, int code, uint8_t modifiers) {
    switch (code) {
        case 0x0D: add_key(words, Key::enter, modifiers); return;
        case 0x09: add_key(words, Key::tab, modifiers); return;
        case 0x1B: add_key(words, Key::esc, modifiers); return;
        case 0x08:
        case 0x7F: add_key(words, Key::backspace, modifiers); return;
        default: break;
    }
    if (code < 0x20) return;
    int byte = pc::codepage_byte(static_cast<char32_t>(code));
    if (byte < 0) return;
    bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    if (modifiers & pc::kAlt) {
        uint16_t w = pc::alt_char_word(static_cast<uint8_t>(byte));
        if (w != 0) words.push_back(w);
        return;
    }
    if ((modifiers & pc::kCtrl) && letter) {
        uint8_t control = static_cast<uint8_t>(byte & 0x1F);
        words.push_back(control == 0x03 ? 0x0000 : pc::char_word(control));
        return;
    }
    words.push_back(pc::char_word(static_cast<uint8_t>(byte)));
}

// The key of a VT220-style "ESC [ n ~" sequence, with the Shift that some numbers imply.
bool tilde_key(int n, Key* key, uint8_t* implied) {
    *implied = 0;
    switch (n) {
        case 1: case 7: *key = Key::home; return true;
        case 2: *key = Key::insert; return true;
        case 3: *key = Key::del; return true;
        case 4: case 8: *key = Key::end; return true;
        case 5: *key = Key::page_up; return true;
        case 6: *key = Key::page_down; return true;
        case 11: case 12: case 13: case 14: case 15:
            *key = static_cast<Key>(static_cast<int>(Key::f1) + (n - 11));
            return true;
        case 17: case 18: case 19: case 20: case 21:
            *key = static_cast<Key>(static_cast<int>(Key::f6) + (n - 17));
            return true;
        case 23: *key = Key::f11; return true;
        case 24: *key = Key::f12; return true;
        default: break;
    }
    // The Linux console and rxvt give Shift-F3 to Shift-F10 the numbers of F13 to F20.
    static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        if (kShifted[i] == n) {
            *key = static_cast<Key>(static_cast<int>(Key::f3) + i);
            *implied = pc::kShift;
            return true;
        }
    }
    return false;
}

// The key of a final letter shared by "ESC [ 1 ; m X" and "ESC O X".
bool letter_key(uint8_t final_byte, Key* key) {
    switch (final_byte) {
        case 'A': *key = Key::up; return true;
        case 'B': *key = Key::down; return true;
        case 'C': *key = Key::right; return true;
        case 'D': *key = Key::left; return true;
        case 'H': *key = Key::home; return true;
        case 'F': *key = Key::end; return true;
        case 'E': *key = Key::kp_center; return true;
        case 'P': *key = Key::f1; return true;
        case 'Q': *key = Key::f2; return true;
        case 'R': *key = Key::f3; return true;
        case 'S': *key = Key::f4; return true;
        default: return false;
    }
}

// rxvt's arrows with Shift (ESC [ a..d) and with Ctrl (ESC O a..d).
bool rxvt_arrow(uint8_t final_byte, Key* key) {
    static constexpr Key kArrows[] = {Key::up, Key::down, Key::right, Key::left};
    if (final_byte < 'a' || final_byte > 'd') return false;
    *key = kArrows[final_byte - 'a'];
    return true;
}

struct Params {
    int value[kMaxParams] = {};
    int count = 0;
    bool is_private = false;  // '<', '=', '>' or '?' among the parameter bytes
};

Params parse_params(const uint8_t* p, size_t n) {
    Params r;
    if (n == 0) return r;
    r.count = 1;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            if (r.count <= kMaxParams) {
                int& v = r.value[r.count - 1];
                if (v < 100000) v = v * 10 + (c - '0');
            }
        } else if (c == ';') {
            ++r.count;
        } else if (c >= 0x3C && c <= 0x3F) {
            r.is_private = true;
        }
    }
    if (r.count > kMaxParams) r.count = kMaxParams;
    return r;
}

// Meaning of a complete CSI sequence: parameter bytes `p` (n of them), intermediates skipped,
// final byte `f`.
void csi_key(const Params& ps, uint8_t f, bool has_intermediate, std::vector<uint16_t>& words) {
    if (ps.is_private || has_intermediate) return;  // reports and private sequences: no key
    auto param = [&](int i, int fallback) {
        return i < ps.count && ps.value[i] != 0 ? ps.value[i] : fallback;
    };
    Key key;
    uint8_t implied = 0;
    uint8_t mods = pc_modifiers(param(1, 1));
    if (f == '~' || f == '$' || f == '^' || f == '@') {
        int n = param(0, 0);
        if (n == 27 && ps.count >= 3) {  // a character with modifiers
            add_modified_char(words, param(2, 0), mods);
            return;
        }
        if (!tilde_key(n, &key, &implied)) return;
        if (f == '$') mods |= pc::kShift;  // rxvt's modifier finals
        if (f == '^') mods |= pc::kCtrl;
        if (f == '@') mods |= pc::kCtrl | pc::kShift;
        add_key(words, key, static_cast<uint8_t>(mods | implied));
        return;
    }
    if (f == 'u') {
        add_modified_char(words, param(0, 0), mods);
        return;
    }
    if (f == 'Z') {
        add_key(words, Key::tab, static_cast<uint8_t>(mods | pc::kShift));
        return;
    }
    if (letter_key(f, &key)) {
        add_key(words, key, mods);
        return;
    }
    if (rxvt_arrow(f, &key)) add_key(words, key, pc::kShift);
}

// Meaning of "ESC O [m] X".
void ss3_key(int modifier_parameter, uint8_t f, std::vector<uint16_t>& words) {
    uint8_t mods = pc_modifiers(modifier_parameter);
    Key key;
    if (letter_key(f, &key)) {
        add_key(words, key, mods);
        return;
    }
    if (rxvt_arrow(f, &key)) {
        add_key(words, key, pc::kCtrl);
        return;
    }
    // The keypad in application mode.
    static constexpr Key kDigits[] = {Key::kp_insert, Key::kp_end,    Key::kp_down, Key::kp_page_down,
                                      Key::kp_left,   Key::kp_center, Key::kp_right, Key::kp_home,
                                      Key::kp_up,     Key::kp_page_up};
    if (f >= 'p' && f <= 'y') {
        add_key(words, kDigits[f - 'p'], mods);
        return;
    }
    switch (f) {
        case 'M': add_key(words, Key::kp_enter, mods); return;
        case 'j': add_key(words, Key::kp_star, mods); return;
        case 'k': add_key(words, Key::kp_plus, mods); return;
        case 'm': add_key(words, Key::kp_minus, mods); return;
        case 'n': add_key(words, Key::kp_delete, mods); return;
        case 'o': add_key(words, Key::kp_slash, mods); return;
        default: return;
    }
}

// A described sequence equal to bytes[0..n), if any.
const TerminalKey* described_exact(const std::vector<TerminalKey>* described, const uint8_t* bytes,
                                   size_t n) {
    if (!described) return nullptr;
    for (const TerminalKey& k : *described) {
        if (k.sequence.size() == n && std::memcmp(k.sequence.data(), bytes, n) == 0) return &k;
    }
    return nullptr;
}

enum class Outcome { done, wait };

// The key after an ESC at bytes[0]. Sets *used to the bytes taken.
Outcome decode_escape(const uint8_t* bytes, size_t count, bool at_rest,
                      std::vector<uint16_t>& words, const std::vector<TerminalKey>* described,
                      size_t* used) {
    if (count < 2) {
        if (!at_rest) return Outcome::wait;
        words.push_back(pc::key_word(Key::esc, 0));
        *used = 1;
        return Outcome::done;
    }
    uint8_t second = bytes[1];

    if (second == '[' || second == 'O') {
        size_t i = 2;
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (second == '[' && i < count && bytes[i] == '[') {
            if (i + 1 >= count) {
                if (!at_rest) return Outcome::wait;
            } else {
                uint8_t f = bytes[i + 1];
                *used = i + 2;
                if (const TerminalKey* k = described_exact(described, bytes, *used)) {
                    words.push_back(k->word);
                } else if (f >= 'A' && f <= 'E') {
                    add_key(words, static_cast<Key>(static_cast<int>(Key::f1) + (f - 'A')), 0);
                }
                return Outcome::done;
            }
        }
        // Parameter bytes, intermediate bytes, then the final byte.
        size_t params_end = i;
        while (params_end < count && bytes[params_end] >= 0x30 && bytes[params_end] <= 0x3F) {
            ++params_end;
        }
        size_t j = params_end;
        while (j < count && bytes[j] >= 0x20 && bytes[j] <= 0x2F) ++j;
        if (j >= count || j >= kMaxSequence) {
            if (j < kMaxSequence && !at_rest) return Outcome::wait;
            if (j >= kMaxSequence) {  // runaway sequence: drop what was seen
                *used = j;
                return Outcome::done;
            }
            // Cut short and nothing more came: Esc, then the rest as typed.
            words.push_back(pc::key_word(Key::esc, 0));
            *used = 1;
            return Outcome::done;
        }
        uint8_t f = bytes[j];
        if (f < 0x40 || f > 0x7E) {  // broken by a control byte: drop the sequence so far
            *used = j;
            return Outcome::done;
        }
        *used = j + 1;
        if (const TerminalKey* k = described_exact(described, bytes, *used)) {
            words.push_back(k->word);
            return Outcome::done;
        }
        Params ps = parse_params(bytes + i, params_end - i);
        if (second == '[') {
            csi_key(ps, f, j != params_end, words);
        } else {
            ss3_key(ps.count > 0 ? ps.value[ps.count - 1] : 1, f, words);
        }
        return Outcome::done;
    }

    // Other sequences of the terminal's description that begin with ESC.
    if (described) {
        const TerminalKey* best = nullptr;
        bool longer_possible = false;
        for (const TerminalKey& k : *described) {
            size_t n = k.sequence.size();
            if (n < 2 || static_cast<uint8_t>(k.sequence[0]) != kEsc) continue;
            size_t have = n < count ? n : count;
            if (std::memcmp(k.sequence.data(), bytes, have) != 0) continue;
            if (n <= count) {
                if (!best || n > best->sequence.size()) best = &k;
            } else {
                longer_possible = true;
            }
        }
        if (longer_possible && !at_rest) return Outcome::wait;
        if (best) {
            words.push_back(best->word);
            *used = best->sequence.size();
            return Outcome::done;
        }
    }

    // Esc before a key: Alt with that key, where the PC has such a combination.
    uint16_t alt = 0;
    if (second == 0x0D) alt = pc::key_word(Key::enter, pc::kAlt);
    else if (second == 0x7F || second == 0x08) alt = pc::key_word(Key::backspace, pc::kAlt);
    else if (second == 0x09) alt = pc::key_word(Key::tab, pc::kAlt);
    else if (second < 0x80) alt = pc::alt_char_word(second);
    if (alt != 0) {
        words.push_back(alt);
        *used = 2;
        return Outcome::done;
    }
    // Esc on its own, the next key decoded after it.
    words.push_back(pc::key_word(Key::esc, 0));
    *used = 1;
    return Outcome::done;
}

// A UTF-8 character at bytes[0] (a byte of 80h or above).
Outcome decode_utf8_key(const uint8_t* bytes, size_t count, bool at_rest,
                        std::vector<uint16_t>& words, size_t* used) {
    const Utf8Char c = decode_utf8(bytes, count);
    if (c.status == Utf8Char::truncated && !at_rest) return Outcome::wait;
    *used = c.length;  // a broken or unfinished character is dropped
    const int byte = c.status == Utf8Char::ok ? pc::codepage_byte(c.code_point) : -1;
    if (byte >= 0) words.push_back(pc::char_word(static_cast<uint8_t>(byte)));
    return Outcome::done;
}

}  // namespace

size_t decode_terminal_keys(const uint8_t* bytes, size_t count, bool at_rest,
                            std::vector<uint16_t>& words,
                            const std::vector<TerminalKey>* described) {
    size_t pos = 0;
    while (pos < count) {
        const uint8_t* p = bytes + pos;
        size_t rest = count - pos;
        uint8_t b = p[0];
        size_t used = 1;
        if (b == kEsc) {
            if (decode_escape(p, rest, at_rest, words, described, &used) == Outcome::wait) break;
        } else if (b >= 0x80) {
            if (decode_utf8_key(p, rest, at_rest, words, &used) == Outcome::wait) break;
        } else if (b == 0x03) {
            words.push_back(pc::key_word(Key::ctrl_break, 0));  // both bytes 0
        } else if (b == 0x7F) {
            words.push_back(pc::key_word(Key::backspace, 0));
        } else if (b != 0x00) {
            words.push_back(pc::char_word(b));
        }
        pos += used;
    }
    return pos;
}

}  // namespace host
