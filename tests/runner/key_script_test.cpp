// The key script's tokens and the BIOS words they stand for.
#include <gtest/gtest.h>

#include "host/key_script.h"

namespace {

using host::ScriptStep;

// A refused text marks the test as failed but does not stop it, and the steps still come back.
// Callers therefore assert the size before they index.
std::vector<ScriptStep> parse(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(host::parse_key_script(text, steps, error)) << text << ": " << error;
    return steps;
}

// In a BIOS key word the high byte is the scan code and the low byte the character. The low byte
// separates keys that share a scan code: Up is 0x48E0, KpUp is 0x4800. The key: form names the
// character first and then the scan code, both in hex of either case, so key:41:1e gives 0x1E41.
TEST(KeyScript, TokensGiveTheirBiosWords) {
    const struct {
        const char* token;
        uint16_t word;
    } cases[] = {
        {"Esc", 0x011B},     {"Enter", 0x1C0D},   {"Tab", 0x0F09},     {"Space", 0x3920},
        {"Bksp", 0x0E08},    {"F1", 0x3B00},      {"F12", 0x8600},     {"S-F10", 0x5D00},
        {"C-F7", 0x6400},    {"A-F1", 0x6800},    {"Up", 0x48E0},      {"PgDn", 0x51E0},
        {"Del", 0x53E0},     {"KpUp", 0x4800},    {"KpDel", 0x5300},   {"KpEnter", 0xE00D},
        {"KpSlash", 0xE02F}, {"C-Left", 0x73E0},  {"C-Down", 0x91E0},  {"Break", 0x0000},
        {"key:41:1e", 0x1E41}, {"key:0:3B", 0x3B00}, {"P", 0x1950},    {"?", 0x353F},
        {"esc", 0x011B},     {"C-c", 0x2E03},     {"A-x", 0x2D00},     {"\"", 0x2822},
    };
    for (const auto& c : cases) {
        const std::vector<ScriptStep> steps = parse(c.token);
        // ASSERT leaves the test here, because steps[0] below would read past the end of an empty
        // vector.
        ASSERT_EQ(steps.size(), 1u) << c.token;
        EXPECT_EQ(steps[0].kind, ScriptStep::Kind::key) << c.token;
        EXPECT_EQ(steps[0].word, c.word) << c.token;
        EXPECT_EQ(steps[0].trigger, ScriptStep::Trigger::wait) << c.token;
    }
}

TEST(KeyScript, TextTypesEachCharacterIncludingBlanksAndCodePageLetters) {
    // The blank inside the quotes is typed, while the one after them only separates tokens. The
    // two UTF-8 bytes C5 81 become one step, hence four in all.
    const std::vector<ScriptStep> steps = parse("\"a b\" \xC5\x81");  // "a b" then Ł
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].word & 0xFF, 'a');
    EXPECT_EQ(steps[1].word, 0x3920);
    EXPECT_EQ(steps[2].word & 0xFF, 'b');
    EXPECT_EQ(steps[3].word & 0xFF, 0x9C);
}

TEST(KeyScript, CountsAndShotsAttachToTheNextStep) {
    // Six tokens make four steps, since poll:5 and frame:2 only set the trigger of the step after
    // them. A count is used up by that step, so shot:b.json is back to wait.
    const std::vector<ScriptStep> steps = parse("poll:5 x frame:2 shot:a.png shot:b.json Esc");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].trigger, ScriptStep::Trigger::poll);
    EXPECT_EQ(steps[0].count, 5);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::shot);
    EXPECT_EQ(steps[1].trigger, ScriptStep::Trigger::frame);
    EXPECT_EQ(steps[1].count, 2);
    EXPECT_EQ(steps[1].file, "a.png");
    EXPECT_EQ(steps[2].trigger, ScriptStep::Trigger::wait);
    EXPECT_EQ(steps[3].word, 0x011B);
    // Counts reach the largest 32-bit one; one more is refused with the range in the message.
    const std::vector<ScriptStep> large = parse("frame:1000000000 a poll:2147483647 b");
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].count, 1000000000);
    EXPECT_EQ(large[1].count, 2147483647);
    std::vector<ScriptStep> none;
    std::string error;
    EXPECT_FALSE(host::parse_key_script("frame:2147483648 a", none, error));
    EXPECT_NE(error.find("(a whole number from 1 to 2147483647)"), std::string::npos) << error;
}

TEST(KeyScript, BadTokensAreRefusedWithTheirText) {
    const char* bad[] = {"Bogus", "key:1G:00", "key:41", "poll:0", "poll:x", "poll:3",
                         "poll:3 frame:2 x", "shot:a.bmp", "\"unterminated", "\"ab\"c", "C-5",
                         "A-Up7"};
    for (const char* text : bad) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(host::parse_key_script(text, steps, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // Nothing may remain even when good characters come before the fault, as in "ab"c.
        EXPECT_TRUE(steps.empty()) << text;
    }
}

// Control bytes of a token are written as \xNN in the message: a NUL cannot cut it short,
// an escape cannot reach the terminal.
TEST(KeyScript, ControlBytesAreQuotedInMessages) {
    struct Case {
        std::string text, said;
    };
    // The explicit length carries the first text past its NUL. The last literal is split so that
    // the 1 is not read as part of the hex escape.
    const Case cases[] = {
        {std::string("Do\0wn Esc", 8), "unknown key \"Do\\x00wn\""},
        {"\x1b[2J", "unknown key \"\\x1B[2J\""},
        {"poll:\x7f" "1 a", "bad count in \"poll:\\x7F1\""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(host::parse_key_script(c.text, steps, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        // c_str() is read up to the first NUL, so the two are equal only if the message holds
        // none.
        EXPECT_EQ(std::string(error.c_str()), error) << "a NUL is left in the message";
    }
}

}  // namespace
