// The programs in a terminal of 80 x 24, the size most terminals, tmux and SSH sessions start
// at: 24 of the 25 rows in view, the cursor's row and the rows that change among them, a mark
// at the edge where the hidden row is; the whole screen again once the terminal is enlarged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/pane_checks.h"
#include "tests/terminal/scenarios.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using termtest::PaneScreen;
using termtest::TmuxPane;

const std::vector<std::string> kEnv = {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                       "COLORTERM=truecolor"};

// Waits until the 80 x 24 pane shows 24 rows of the screenshot with the mark of the hidden
// row: rows 1-24 and a mark below, or rows 2-25 and a mark above. `want_first`, when 0 or 1,
// says which.
void expect_24_rows(TmuxPane& pane, const std::string& shot_path, const char* what, int want_first = -1) {
    pctest::Shot shot = pctest::read_shot(shot_path);
    std::string last;
    bool same = pane.wait_for([&](const PaneScreen& s) {
        for (int first : {0, 1}) {
            if (want_first >= 0 && first != want_first) continue;
            last = termtest::text_difference(shot, s, first, 24, true);
            if (!last.empty()) continue;
            const char32_t mark = first == 0 ? s.at(79, 23).ch : s.at(79, 0).ch;
            if (mark != (first == 0 ? U'\u25BC' : U'\u25B2')) {
                last = "no mark of the hidden row";
                continue;
            }
            return true;
        }
        return false;
    });
    EXPECT_TRUE(same) << what << ": " << last;
}

class SmallTerminal : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
        dir_ = pctest::make_temp_dir();
        bin_ = pctest::bin_dir();
        for (const char* p : {"kalderon", "lektor", "tutormenu", "meshview", "text01.tp", "text03.tp"}) {
            struct stat st;
            if (stat((bin_ + "/" + p).c_str(), &st) != 0) FAIL() << p << " is missing from the build";
        }
    }
    bool start(TmuxPane& pane, const std::string& program, const std::vector<std::string>& args,
               const std::string& workdir, const std::vector<std::string>& more_env = {}) {
        std::vector<std::string> argv = {bin_ + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = kEnv;
        env.insert(env.end(), more_env.begin(), more_env.end());
        if (!pane.start(argv, workdir, env)) return false;
        pane.resize(80, 24);
        return true;
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_, bin_;
};

TEST_F(SmallTerminal, KalderonHelpAndTheWholeScreenWhenEnlarged) {
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("help.json") + " Esc"}, "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    TmuxPane pane;
    ASSERT_TRUE(start(pane, "kalderon", {}, dir_));
    expect_24_rows(pane, path("help.json"), "help screen");
    pane.resize(100, 30);
    pctest::Shot shot = pctest::read_shot(path("help.json"));
    std::string last;
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) { return (last = termtest::text_difference(shot, s)).empty(); }))
        << "enlarged: " << last;
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

// Each text scenario in 80 x 24: every screen's 24 rows in view as pcrun's screenshot holds
// them, with the mark of the hidden row.
class TextScenarioIn80x24 : public SmallTerminal, public testing::WithParamInterface<termtest::Scenario> {};

TEST_P(TextScenarioIn80x24, PaneShowsEveryScreen) {
    const termtest::Scenario& sc = GetParam();
    const std::string workdir = sc.in_bin ? bin_ : dir_;
    auto ref = pctest::run_pcrun({"--keys", termtest::key_script(sc, dir_)}, sc.program, sc.args, workdir);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    TmuxPane pane;
    ASSERT_TRUE(start(pane, sc.program, sc.args, workdir, sc.env));
    for (const termtest::ScenarioStep& step : sc.steps) {
        if (!step.keys.empty()) pane.send_keys(step.keys);
        if (!step.shot.empty()) expect_24_rows(pane, path(step.shot), step.what.c_str(), step.first_row_of_24);
    }
    EXPECT_EQ(pane.wait_for_end(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TextScenarioIn80x24, testing::ValuesIn(termtest::text_scenarios()),
                         [](const testing::TestParamInfo<termtest::Scenario>& instance) {
                             return instance.param.name;
                         });

// One rule for the hidden row, before and after a child program: the last (the key lines of
// tutormenu and lektor), lektor's status line in view.
TEST_F(SmallTerminal, TutormenuHidesTheLastRowBeforeAndAfterLektor) {
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("menu.json") + " Enter shot:" + path("viewer.json") +
                                                " Esc shot:" + path("back.json") + " Down Enter Esc shot:" +
                                                path("again.json") + " Esc"},
                                 "tutormenu", {}, bin_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    TmuxPane pane;
    ASSERT_TRUE(start(pane, "tutormenu", {}, bin_));
    expect_24_rows(pane, path("menu.json"), "menu", 0);
    pane.send_keys({"Enter"});
    expect_24_rows(pane, path("viewer.json"), "lektor", 0);
    pane.send_keys({"Escape"});
    expect_24_rows(pane, path("back.json"), "menu after lektor", 0);
    pane.send_keys({"Down", "Enter"});
    pane.send_keys({"Escape"});
    expect_24_rows(pane, path("again.json"), "menu after lektor again", 0);
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

// After the program the shell's screen holds the last text screen and nothing else, however
// the terminal was resized while a picture was shown: meshview's end screen, no row of its
// picture.
TEST_F(SmallTerminal, NothingOfThePictureLeftInTheShellAfterAResize) {
    std::filesystem::copy_file(bin_ + "/torus.asc", path("torus.asc"));
    for (const auto& size : {std::pair{132, 43}, std::pair{100, 30}}) {
        const int columns = size.first, rows = size.second;
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        TmuxPane pane;
        // A line of the shell's before it, as a prompt leaves; the program started at 80 x 24.
        ASSERT_TRUE(pane.start({"sh", "-c", "echo before; sleep 1; exec \"$0\" torus.asc", bin_ + "/meshview"}, dir_, kEnv));
        pane.resize(80, 24);
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("\u2580"); })) << "no picture";
        pane.resize(columns, rows);
        ASSERT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            return static_cast<int>(s.rows.size()) == rows && s.row_utf8(rows - 1).find("\u2580") != std::string::npos;
        })) << "no picture at the new size";
        pane.send_keys({"Space"});
        ASSERT_EQ(pane.wait_for_end(), 0);
        std::string shown;
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            shown.clear();
            std::vector<std::string> lines;  // the rows that are not blank
            for (int y = 0; y < static_cast<int>(s.rows.size()); ++y) {
                const std::string row = s.row_utf8(y);
                shown += row.substr(0, 60) + "|\n";
                if (row.find_first_not_of(' ') != std::string::npos) lines.push_back(row);
            }
            return lines.size() == 4 && lines[0].rfind("before", 0) == 0 && lines[1].rfind("Vertices: 129", 0) == 0 &&
                   lines[2].rfind("Faces: 256", 0) == 0 && lines[3].rfind("meshview - ", 0) == 0;
        })) << shown;
    }
}

// meshview's thin red lines at 80 x 24 and 132 x 43 in Braille dots over black, 2 x 4 a cell:
// no cell shows the wire as a red half block (half blocks made a red blob of it).
TEST_F(SmallTerminal, MeshviewWireInBrailleDots) {
    std::filesystem::copy_file(bin_ + "/torus.asc", path("torus.asc"));
    for (const auto& size : {std::pair{80, 24}, std::pair{132, 43}}) {
        const int columns = size.first, rows = size.second;
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        TmuxPane pane;
        ASSERT_TRUE(start(pane, "meshview", {"torus.asc"}, dir_));
        pane.resize(columns, rows);
        int dots = 0, halves = 0;
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            dots = halves = 0;
            if (static_cast<int>(s.rows.size()) != rows) return false;
            for (const auto& row : s.rows) {
                for (const auto& c : row) {
                    const bool red_fg = c.fg.value == 0xAA0000, red_bg = c.bg.value == 0xAA0000;
                    if (c.ch > U'\u2800' && c.ch <= U'\u28FF' && red_fg && c.bg.value == 0) ++dots;
                    if (c.ch == U'\u2580' && (red_fg || red_bg)) ++halves;
                }
            }
            return dots > 50 && halves == 0;
        })) << dots << " cells of red dots, " << halves << " red half blocks";
        pane.send_keys({"Space"});
        EXPECT_EQ(pane.wait_for_end(), 0);
    }
}

TEST_F(SmallTerminal, MeshviewPrompt) {
    std::filesystem::copy_file(pctest::testdata_dir() + "/asc/t3d_cube01_single_object.asc", path("cube.asc"));
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("prompt.json") + " \"cube.asc\" Enter poll:3 Space"},
                                 "meshview", {}, dir_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    TmuxPane pane;
    ASSERT_TRUE(start(pane, "meshview", {}, dir_));
    expect_24_rows(pane, path("prompt.json"), "prompt screen");
    pane.type("cube.asc");
    pane.send_keys({"Enter"});
    EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) {
        for (const auto& row : s.rows) {
            for (const auto& c : row) {
                if (c.ch > U'\u2800' && c.ch <= U'\u28FF' && c.fg.value == 0xAA0000) return true;
            }
        }
        return false;
    })) << "no wire frame in 80 x 24";
    pane.send_keys({"Space"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

}  // namespace
