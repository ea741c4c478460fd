#include "host/text_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string imported(const std::string& in, host::TextImport* out = nullptr) {
    host::TextImport t = host::import_text_file(reinterpret_cast<const uint8_t*>(in.data()), in.size());
    std::string bytes(t.bytes.begin(), t.bytes.end());
    if (out != nullptr) *out = std::move(t);
    return bytes;
}

TEST(TextImport, LineEndsOfEverySystemBecomeCrLf) {
    struct Case {
        const char* in;
        const char* out;
        bool changed;
    };
    const Case cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n", true},         // Linux
        {"one\rtwo\r", "one\r\ntwo\r\n", true},         // old Mac
        {"one\r\ntwo\r\n", "one\r\ntwo\r\n", false},    // DOS already
        {"a\r\n\nb\r", "a\r\n\r\nb\r\n", true},         // mixed
        {"no end", "no end", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        host::TextImport t;
        EXPECT_EQ(imported(c.in, &t), c.out) << c.in;
        EXPECT_EQ(t.line_ends, c.changed) << c.in;
        EXPECT_TRUE(t.text);
    }
}

TEST(TextImport, Utf8BecomesTheCodePage) {
    host::TextImport t;
    // The byte-order mark goes; Ł is 9Ch in the code page, ó A2h, a box corner C9h.
    EXPECT_EQ(imported("\xEF\xBB\xBF\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x95\x94\n", &t),
              "\x9C\xA2" "d" "\xA6 \xC9\r\n");
    EXPECT_TRUE(t.from_utf8);
    EXPECT_EQ(t.missing, 0u);
    EXPECT_EQ(host::describe_import(t), "its line ends became CR LF; its UTF-8 became the DOS code page");
    // A character the code page lacks.
    EXPECT_EQ(imported("\xE2\x82\xAC 5\r\n", &t), "? 5\r\n");
    EXPECT_EQ(t.missing, 1u);
    EXPECT_NE(host::describe_import(t).find("1 character it lacks shown as ?"), std::string::npos);
}

TEST(TextImport, CodePageTextAndBinaryFilesKeepTheirBytes) {
    host::TextImport t;
    // Not valid UTF-8: taken as the code page already.
    EXPECT_EQ(imported("B\x9C" "AD\r\n", &t), "B\x9C" "AD\r\n");
    EXPECT_FALSE(t.from_utf8);
    EXPECT_EQ(host::describe_import(t), "");
    // A NUL byte: not text, every byte kept, line ends too.
    const std::string binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    EXPECT_EQ(imported(binary, &t), binary);
    EXPECT_FALSE(t.text);
    EXPECT_EQ(host::describe_import(t), "");
}

}  // namespace
