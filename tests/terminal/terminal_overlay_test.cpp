// Text written over a graphics screen, as symbol pictures show it: real text cells over the
// picture, readable at 100 x 30 and at 80 x 25 (where the picture is narrower than the text).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using termtest::PaneScreen;
using termtest::TmuxPane;

TEST(TextOverGraphicsInTmux, KalderonTabTextIsText) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) GTEST_SKIP() << "kalderon is not built yet";
    const std::string dir = pctest::make_temp_dir();
    for (int columns : {100, 80}) {
        SCOPED_TRACE(columns);
        TmuxPane pane;
        ASSERT_TRUE(pane.start({pctest::bin_dir() + "/kalderon"}, dir,
                               {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "COLORTERM=truecolor"}));
        if (columns == 80) pane.resize(80, 25);
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }));
        pane.send_keys({"F4"});
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("\u2580"); })) << "no picture";
        pane.send_keys({"Tab"});
        std::string rows;
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            rows.clear();
            for (int y = 0; y < 6; ++y) rows += s.row_utf8(y) + "\n";
            return s.has("The Current Screen Boundaries are:") && s.has("Xmin = -2.000000000") &&
                   s.has("Xmax =  1.000000000") && s.has("Ymin = -1.500000000") && s.has("Ymax =  1.500000000");
        })) << rows;
        // The picture is still there around the text.
        EXPECT_TRUE(pane.capture().has("\u2580"));
        pane.send_keys({"Escape", "Escape"});
        EXPECT_EQ(pane.wait_for_end(), 0);
    }
}

}  // namespace
