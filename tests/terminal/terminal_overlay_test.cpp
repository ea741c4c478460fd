// Text written over a graphics screen, as symbol pictures show it: real text cells over the
// picture, readable at 100 x 30 and at 80 x 25 (where the picture is narrower than the text),
// whole and on one grid at 132 x 43 and 80 x 24; below 80 columns a message instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using termtest::PaneScreen;
using termtest::TmuxPane;

TEST(TextOverGraphicsInTmux, KalderonTabTextIsText) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) FAIL() << "kalderon is missing from the build";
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

// The cell where `text` starts in row y, -1 if it is not there.
int cell_of(const PaneScreen& s, int y, const std::u32string& text) {
    if (y < 0 || y >= static_cast<int>(s.rows.size())) return -1;
    std::u32string row;
    for (const auto& c : s.rows[static_cast<size_t>(y)]) row += c.ch;
    const size_t at = row.find(text);
    return at == std::u32string::npos ? -1 : static_cast<int>(at);
}

// kalderon's Tab text after F4 in half blocks: its five lines in five rows one under the
// other, each whole, and beside them on those rows no cell in the text's colours (grey and
// white) that the picture without the text does not have there: the glyphs' pixels are not
// shown as blocks beside the text cells.
TEST(TextOverGraphicsInTmux, TabTextWholeOnOneGridWithoutGlyphBlocks) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) FAIL() << "kalderon is missing from the build";
    const std::string dir = pctest::make_temp_dir();
    const std::u32string lines[] = {U"The Current Screen Boundaries are:", U"Xmin = -2.000000000", U"Xmax =  1.000000000",
                                    U"Ymin = -1.500000000", U"Ymax =  1.500000000"};
    for (auto [columns, rows] : {std::pair{132, 43}, std::pair{80, 24}, std::pair{100, 30}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        TmuxPane pane;
        ASSERT_TRUE(pane.start({pctest::bin_dir() + "/kalderon"}, dir,
                               {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "COLORTERM=truecolor"}));
        pane.resize(columns, rows);
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }));
        pane.send_keys({"F4"});
        // The finished picture: the same two captures apart.
        PaneScreen picture;
        ASSERT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            const bool same = s.has("\u2580") && s.rows.size() == picture.rows.size() &&
                              [&] {
                                  for (size_t y = 0; y < s.rows.size(); ++y) {
                                      if (s.row_utf8(static_cast<int>(y)) != picture.row_utf8(static_cast<int>(y))) return false;
                                  }
                                  return true;
                              }();
            picture = s;
            return same;
        }, std::chrono::seconds(30))) << "no finished picture";
        pane.send_keys({"Tab"});
        int found[5] = {};
        PaneScreen text;
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            text = s;
            for (int i = 0; i < 5; ++i) {
                found[i] = -1;
                for (int y = 0; y < static_cast<int>(s.rows.size()) && found[i] < 0; ++y) {
                    if (cell_of(s, y, lines[i]) >= 0) found[i] = y;
                }
            }
            return found[0] >= 0 && found[1] == found[0] + 1 && found[2] == found[0] + 2 && found[3] == found[0] + 3 &&
                   found[4] == found[0] + 4;
        })) << "rows " << found[0] << " " << found[1] << " " << found[2] << " " << found[3] << " " << found[4] << "\n"
            << text.row_utf8(found[0] < 0 ? 0 : found[0]) << "\n" << text.row_utf8(found[0] + 1);
        auto text_colour = [](const termtest::Colour& c) {
            return c.kind == termtest::Colour::rgb && (c.value == 0xAAAAAA || c.value == 0xFFFFFF);
        };
        int blocks = 0;
        std::string where;
        for (int i = 0; i < 5 && found[0] >= 0; ++i) {
            const int y = found[0] + i;
            const int from = cell_of(text, y, lines[i]);
            if (from < 0) continue;
            for (int x = 0; x < static_cast<int>(text.rows[static_cast<size_t>(y)].size()); ++x) {
                if (x >= from - 6 && x < from + static_cast<int>(lines[i].size()) + 1) continue;  // the box's blanks
                const auto& c = text.at(x, y);
                const auto& before = picture.at(x, y);
                if ((text_colour(c.fg) || text_colour(c.bg)) && !text_colour(before.fg) && !text_colour(before.bg)) {
                    ++blocks;
                    if (where.size() < 80) where += " " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        EXPECT_EQ(blocks, 0) << "cells in the text's colours beside it:" << where;
        pane.send_keys({"Escape", "Escape"});
        EXPECT_EQ(pane.wait_for_end(), 0);
    }
}

// Below 80 columns a graphics screen, as a text screen, gets the message until enlarged.
TEST(TextOverGraphicsInTmux, NarrowTerminalAsksToBeEnlargedInGraphicsModes) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) FAIL() << "kalderon is missing from the build";
    TmuxPane pane;
    ASSERT_TRUE(pane.start({pctest::bin_dir() + "/kalderon"}, pctest::make_temp_dir(),
                           {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "COLORTERM=truecolor"}));
    ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }));
    pane.send_keys({"F4"});
    ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("\u2580"); })) << "no picture";
    pane.resize(70, 20);
    pane.send_keys({"Tab"});
    EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) {
        return s.row_utf8(0).find("Please enlarge the terminal to 80 x 16 (it is 70 x 20).") != std::string::npos &&
               !s.has("\u2580");
    })) << pane.capture().row_utf8(0);
    pane.resize(100, 30);
    EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Xmin = -2.000000000") && s.has("\u2580"); }))
        << "enlarged: " << pane.capture().row_utf8(1);
    pane.send_keys({"Escape", "Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

}  // namespace
