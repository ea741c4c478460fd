// The five topic files as lektor gets them: DOS text within the viewer's limits, written in
// Polish with the code page's own letters.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pcrun_test.h"

namespace {

const std::string kLowerPolish = "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7";  // ą ć ę ł ń ó ś ź ż
const std::string kUpperPolish = "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";  // Ą Ć Ę Ł Ń Ó Ś Ź Ż
const std::string kColourSwitches = "\xAF\xB0\xB1\xB2\xB4";
constexpr char kSmallL = '\x92', kCapitalL = '\x9C';

bool is_lower(char c) {
    return (c >= 'a' && c <= 'z') || kLowerPolish.find(c) != std::string::npos;
}

bool is_allowed(char c) {
    return (c >= ' ' && c <= '~') || kLowerPolish.find(c) != std::string::npos ||
           kUpperPolish.find(c) != std::string::npos ||
           kColourSwitches.find(c) != std::string::npos;
}

TEST(TopicFiles, DosTextInPolishWithinTheViewersLimits) {
    for (const char* name : {"text01.tp", "text02.tp", "text03.tp", "text04.tp", "text05.tp"}) {
        SCOPED_TRACE(name);
        const std::string bytes = pctest::read_file(pctest::bin_dir() + "/" + name);
        ASSERT_GE(bytes.size(), 2u);
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        int lines = 0;
        for (size_t start = 0; start < bytes.size(); ++lines) {
            const size_t end = bytes.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = bytes.substr(start, end - start);
            SCOPED_TRACE("line " + std::to_string(lines + 1) + ": " + line);
            EXPECT_LE(line.size(), 78u);
            for (size_t i = 0; i < line.size(); ++i) {
                EXPECT_TRUE(is_allowed(line[i])) << "byte " << static_cast<int>(line[i] & 0xFF);
                // A capital Ł right after a lower-case letter stands for a lower-case ł.
                if (i > 0 && line[i] == kCapitalL) {
                    EXPECT_FALSE(is_lower(line[i - 1])) << "a capital L with stroke in a word";
                }
            }
            start = end + 2;
        }
        EXPECT_LT(lines, 777) << "the viewer loads at most 777 line ends";
        EXPECT_NE(bytes.find(kSmallL), std::string::npos) << "no lower-case ł anywhere";
    }
}

}  // namespace
