// The bytes a terminal sends for its keys, turned into the words a PC keyboard puts into the
// BIOS buffer.
//
// Understood: printable ASCII and UTF-8 characters that the screen's code page has, control
// characters (Ctrl with a letter, Tab, Enter, Backspace as 08h or 7Fh, Ctrl-C as Ctrl-Break),
// Esc (alone, once no further byte follows within a short delay), Esc before a letter or
// digit as Alt with that key, and the escape sequences of xterm and its kin, the VT220, rxvt
// and the Linux console for the function keys, the cursor block and the keypad, with the
// modifier parameter of xterm (ESC [ 1 ; 5 A is Ctrl-Up, ESC [ 15 ; 2 ~ is Shift-F5).
// Sequences from the terminal's own description (terminfo) can be added and take precedence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A sequence of a terminal's description and the word it stands for.
struct TerminalKey {
    std::string sequence;
    uint16_t word;
};

// Decodes the keys at the start of `bytes` and appends their words to `words`. Returns the
// number of bytes used. A sequence that may still be incomplete at the end of `bytes` is left
// unused, unless `at_rest` (no more bytes came within the delay): then it counts as typed
// (a lone ESC is the Esc key). Unknown escape sequences are skipped whole; bytes that make no
// key (a NUL, a character the code page lacks, broken UTF-8) are dropped.
size_t decode_terminal_keys(const uint8_t* bytes, size_t count, bool at_rest,
                            std::vector<uint16_t>& words,
                            const std::vector<TerminalKey>* described = nullptr);

}  // namespace host
