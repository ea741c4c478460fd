// Every byte of the code page but 00h can be typed, the same way from the window's text
// events, the terminal's UTF-8 and the key script: as the character codepage.tsv shows for
// it. Characters outside the code page and control characters type nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/terminal/terminal_keys.h"
#include "host/utf8.h"
#include "host/window/window_keys.h"
#include "pc/model/codepage.h"
#include "pc/model/keys.h"

namespace {

// The code point of every byte, read from the table the fonts are made from.
std::vector<char32_t> table_code_points() {
    std::ifstream in(PC_SOURCE_DIR "/pc/model/codepage.tsv");
    std::vector<char32_t> points(256, 0);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("byte", 0) == 0) continue;
        std::istringstream fields(line);
        std::string byte, point;
        fields >> byte >> point;
        points[std::stoul(byte, nullptr, 16)] = static_cast<char32_t>(std::stoul(point.substr(2), nullptr, 16));
        ++rows;
    }
    EXPECT_EQ(rows, 256);
    return points;
}

std::vector<uint16_t> window_words(const std::string& text) {
    host::WindowKeys keys;
    host::KeyWords out;
    keys.text_input(text.c_str(), out);
    return std::vector<uint16_t>(out.word, out.word + out.count);
}

std::vector<uint16_t> terminal_words(const std::string& text) {
    std::vector<uint16_t> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(host::decode_terminal_keys(bytes, text.size(), true, words), text.size());
    return words;
}

std::vector<uint16_t> script_words(const std::string& script) {
    std::vector<host::ScriptStep> steps;
    std::string error;
    if (!host::parse_key_script(script, steps, error)) return {};
    std::vector<uint16_t> words;
    for (const host::ScriptStep& s : steps) words.push_back(s.word);
    return words;
}

TEST(Typing, EveryByteButZeroFromEveryFrontEndAndTheKeyScript) {
    const std::vector<char32_t> points = table_code_points();
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << b);
        std::string typed;
        host::append_utf8(typed, points[static_cast<size_t>(b)]);
        const std::vector<uint16_t> expected{pc::char_word(static_cast<uint8_t>(b))};
        EXPECT_EQ(pc::codepage_byte(points[static_cast<size_t>(b)]), b);
        EXPECT_EQ(window_words(typed), expected);
        EXPECT_EQ(terminal_words(typed), expected);
        // A blank cannot be a token of its own: it is the key Space.
        EXPECT_EQ(script_words(b == 0x20 ? "Space" : typed), expected);
        if (b != '"') {  // within text, the quote ends it
            EXPECT_EQ(script_words("\"a" + typed + "\""),
                      (std::vector<uint16_t>{pc::char_word('a'), expected[0]}));
        }
    }
}

TEST(Typing, CharactersOutsideTheCodePageTypeNothing) {
    for (const char32_t c : {U'\u20AC', U'\u00FF', U'\U0001F600', U'\u0001', U'\u007F'}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c));
        EXPECT_EQ(pc::codepage_byte(c), -1);
        std::string typed;
        host::append_utf8(typed, c);
        EXPECT_TRUE(window_words(typed).empty());
        EXPECT_TRUE(script_words("\"" + typed + "\"").empty());
        if (c >= 0x80) {
            EXPECT_TRUE(terminal_words(typed).empty());
        }
    }
}

TEST(Typing, BrokenUtf8IsDroppedAndWhatFollowsIsKept) {
    // A lone continuation byte, a lead byte without its continuation, an overlong lead.
    for (const std::string broken : {"\x80", "\xC5", "\xC0\xB1"}) {
        const std::string text = broken + "\xC5\x81";  // then Ł, 9Ch
        EXPECT_EQ(window_words(text), std::vector<uint16_t>{pc::char_word(0x9C)});
        EXPECT_EQ(terminal_words(text), std::vector<uint16_t>{pc::char_word(0x9C)});
        EXPECT_TRUE(script_words("\"" + text + "\"").empty());
    }
}

}  // namespace
