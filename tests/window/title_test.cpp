// The window's title in Latin-1 for X's older title property.
#include <gtest/gtest.h>

#include <string>

#include "host/window/window_title.h"

namespace {

TEST(Latin1Title, DashesBecomeHyphensAndOtherLettersNeedUtf8) {
    struct Case {
        std::string title;
        bool latin1;
        std::string expected;
    } const cases[] = {
        {"kalderon \u2014 80 \u00d7 25 text", true, "kalderon - 80 \xd7 25 text"},
        {"lektor \u2013 640 \u00d7 480", true, "lektor - 640 \xd7 480"},
        {"plain", true, "plain"},
        {"meshview \u2014 screenshot written to /home/\u0142ukasz/meshview-001.png", false, ""},
        {"broken \xff", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string out;
        EXPECT_EQ(host::latin1_title(c.title, out), c.latin1);
        // After a refusal only the return value counts: what is left in out is not checked, and
        // the empty expected strings are placeholders.
        if (c.latin1) {
            EXPECT_EQ(out, c.expected);
        }
    }
}

}  // namespace
