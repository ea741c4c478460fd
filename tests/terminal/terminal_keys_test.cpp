// Terminal byte sequences to the words of the BIOS keyboard buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"

namespace {

struct Case {
    std::string bytes;
    std::vector<uint16_t> words;
};

std::vector<uint16_t> decode_all(const std::string& s, const std::vector<host::TerminalKey>* d = nullptr) {
    std::vector<uint16_t> words;
    auto p = reinterpret_cast<const uint8_t*>(s.data());
    size_t used = host::decode_terminal_keys(p, s.size(), true, words, d);
    EXPECT_EQ(used, s.size()) << "at rest every byte is used";
    return words;
}

// The bytes arrive one at a time, each call before the delay is over; the rest once the
// delay has passed.
std::vector<uint16_t> decode_trickled(const std::string& s) {
    std::vector<uint16_t> words;
    std::string pending;
    for (char c : s) {
        pending += c;
        size_t used = host::decode_terminal_keys(reinterpret_cast<const uint8_t*>(pending.data()),
                                                 pending.size(), false, words);
        pending.erase(0, used);
    }
    size_t used = host::decode_terminal_keys(reinterpret_cast<const uint8_t*>(pending.data()),
                                             pending.size(), true, words);
    EXPECT_EQ(used, pending.size());
    return words;
}

const Case kCases[] = {
    // typed characters and control keys
    {"a", {0x1E61}},
    {"A", {0x1E41}},
    {"1", {0x0231}},
    {" ", {0x3920}},
    {"?", {0x353F}},
    {"\r", {0x1C0D}},
    {"\n", {0x1C0A}},
    {"\t", {0x0F09}},
    {"\x7f", {0x0E08}},
    {"\x08", {0x0E08}},
    {"\x01", {0x1E01}},
    {"\x03", {0x0000}},  // Ctrl-C is Ctrl-Break
    {std::string("\0", 1), {}},
    {"\x1b", {0x011B}},
    {"\x1b\x1b", {0x011B, 0x011B}},
    // the cursor block, in normal and application cursor mode
    {"\x1b[A", {0x48E0}},
    {"\x1bOA", {0x48E0}},
    {"\x1b[B", {0x50E0}},
    {"\x1b[C", {0x4DE0}},
    {"\x1b[D", {0x4BE0}},
    {"\x1b[H", {0x47E0}},
    {"\x1bOH", {0x47E0}},
    {"\x1b[1~", {0x47E0}},
    {"\x1b[7~", {0x47E0}},
    {"\x1b[F", {0x4FE0}},
    {"\x1b[4~", {0x4FE0}},
    {"\x1b[8~", {0x4FE0}},
    {"\x1b[5~", {0x49E0}},
    {"\x1b[6~", {0x51E0}},
    {"\x1b[2~", {0x52E0}},
    {"\x1b[3~", {0x53E0}},
    // modified arrows (xterm) and rxvt's forms
    {"\x1b[1;5A", {0x8DE0}},
    {"\x1b[1;5B", {0x91E0}},
    {"\x1b[1;5C", {0x74E0}},
    {"\x1b[1;5D", {0x73E0}},
    {"\x1bOd", {0x73E0}},
    {"\x1b[1;2A", {0x48E0}},
    {"\x1b[1;3A", {0x9800}},
    {"\x1b[5;5~", {0x84E0}},
    {"\x1b[3;3~", {0xA300}},
    // function keys: xterm, VT220, the Linux console
    {"\x1bOP", {0x3B00}},
    {"\x1bOS", {0x3E00}},
    {"\x1b[11~", {0x3B00}},
    {"\x1b[[A", {0x3B00}},
    {"\x1b[[E", {0x3F00}},
    {"\x1b[15~", {0x3F00}},
    {"\x1b[17~", {0x4000}},
    {"\x1b[21~", {0x4400}},
    {"\x1b[23~", {0x8500}},
    {"\x1b[24~", {0x8600}},
    {"\x1b[1;2P", {0x5400}},
    {"\x1bO2P", {0x5400}},
    {"\x1b[1;5S", {0x6100}},
    {"\x1b[1;3P", {0x6800}},
    {"\x1b[15;2~", {0x5800}},
    {"\x1b[21;2~", {0x5D00}},
    {"\x1b[21;5~", {0x6700}},
    {"\x1b[21;3~", {0x7100}},
    {"\x1b[21;6~", {0x6700}},  // Ctrl outranks Shift
    {"\x1b[25~", {0x5600}},    // Shift-F3 of the Linux console
    {"\x1b[34~", {0x5D00}},
    {"\x1b[21^", {0x6700}},
    {"\x1b[Z", {0x0F00}},
    // the keypad in application mode
    {"\x1bOM", {0xE00D}},
    {"\x1bOo", {0xE02F}},
    {"\x1bOx", {0x4800}},
    // Alt with a key
    {"\x1b" "a", {0x1E00}},
    {"\x1bX", {0x2D00}},
    {"\x1b" "1", {0x7800}},
    {"\x1b\r", {0x1C00}},
    {"\x1b-", {0x011B, 0x0C2D}},  // no Alt word for it: Esc, then the key
    {"\x1b[97;3u", {0x1E00}},
    {"\x1b[27;5;99~", {0x0000}},  // Ctrl-C in xterm's modified-key form: Ctrl-Break too
    {"\x1b[27;5;97~", {0x1E01}},
    // characters of the code page in UTF-8, and those it does not have
    {"\xc5\x81", {0x009C}},          // Ł
    {"\xc3\xb3", {0x00A2}},          // ó
    {"\xe2\x96\x88", {0x00DB}},      // full block
    {"\xe2\x82\xac", {}},            // the euro sign
    {"\xe2\x98\xba", {0x1E01}},        // the glyph of 01h types 01h, as Ctrl-A does
    {"\x80" "a", {0x1E61}},          // a stray continuation byte is dropped
    {"\xc5" "a", {0x1E61}},          // a cut sequence too
    // sequences that are not keys
    {"\x1b[200~", {}},
    {"\x1b[?1;2c", {}},
    {"\x1b[I", {}},
    {"\x1b[99~", {}},
    // several keys in one read
    {"ab\x1b[Ac", {0x1E61, 0x3062, 0x48E0, 0x2E63}},
};

TEST(TerminalKeys, TableOfSequences) {
    for (const Case& c : kCases) {
        EXPECT_EQ(decode_all(c.bytes), c.words) << "bytes: " << testing::PrintToString(c.bytes);
        EXPECT_EQ(decode_trickled(c.bytes), c.words)
            << "bytes one at a time: " << testing::PrintToString(c.bytes);
    }
}

TEST(TerminalKeys, WaitsForTheRestOfASequenceUntilTheDelayIsOver) {
    for (std::string partial : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc5", "\xe2\x96"}) {
        std::vector<uint16_t> words;
        EXPECT_EQ(host::decode_terminal_keys(reinterpret_cast<const uint8_t*>(partial.data()),
                                             partial.size(), false, words),
                  0u)
            << testing::PrintToString(partial);
        EXPECT_TRUE(words.empty());
    }
    // Keys before an unfinished sequence are taken at once.
    std::string s = "x\x1b[1;";
    std::vector<uint16_t> words;
    EXPECT_EQ(host::decode_terminal_keys(reinterpret_cast<const uint8_t*>(s.data()), s.size(),
                                         false, words),
              1u);
    EXPECT_EQ(words, std::vector<uint16_t>{0x2D78});
    // Nothing more came: Esc, then the rest as typed.
    EXPECT_EQ(decode_all("\x1b["), (std::vector<uint16_t>{0x011B, 0x1A5B}));
}

TEST(TerminalKeys, RunawaySequenceIsDroppedAndDecodingGoesOn) {
    std::string s = "\x1b[";
    for (int i = 0; i < 40; ++i) s += "1;";
    s += "~q";
    std::vector<uint16_t> words = decode_all(s);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), 0x1071);
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        EXPECT_NE(words[i], 0x0000) << "no Ctrl-Break out of noise";
    }
}

TEST(TerminalKeys, DescribedSequencesComeFirst) {
    const std::vector<host::TerminalKey> described = {
        {"\x1b[11~", 0x8600},  // a terminal whose F12 sends what is elsewhere F1
        {"\x1bX", 0x3B00},     // and whose F1 is ESC X
        {"\x1b[[Z", 0x4400},
    };
    EXPECT_EQ(decode_all("\x1b[11~", &described), std::vector<uint16_t>{0x8600});
    EXPECT_EQ(decode_all("\x1bX", &described), std::vector<uint16_t>{0x3B00});
    EXPECT_EQ(decode_all("\x1b[[Z", &described), std::vector<uint16_t>{0x4400});
    EXPECT_EQ(decode_all("\x1b[12~", &described), std::vector<uint16_t>{0x3C00});
    EXPECT_EQ(decode_all("\x1bY", &described), std::vector<uint16_t>{0x1500});
}

}  // namespace
