// The programs shown in a terminal: each runs in a 100 x 30 tmux pane with PC_DISPLAY=terminal,
// gets its keys from tmux, and the pane must show what a screenshot of the same state taken
// through pcrun --display none holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/terminal/terminal_picture.h"
#include "pc/bios.h"
#include "pc/model/machine.h"
#include "tests/support/pcrun_test.h"
#include "tests/terminal/pane_checks.h"
#include "tests/terminal/scenarios.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using termtest::Colour;
using termtest::PaneScreen;
using termtest::Scenario;
using termtest::ScenarioStep;
using termtest::TmuxPane;
using termtest::text_difference;
using termtest::utf8_of;

const std::vector<std::string> kPaneEnv = {"PC_DISPLAY=terminal", "LANG=C.UTF-8",
                                           "LC_ALL=C.UTF-8", "COLORTERM=truecolor"};

// Waits until the pane shows the screenshot's text screen.
void expect_pane_shows(TmuxPane& pane, const std::string& shot_path, const char* what) {
    pctest::Shot shot = pctest::read_shot(shot_path);
    ASSERT_TRUE(shot.text) << what << ": the screenshot is of a graphics mode";
    std::string last;
    bool same = pane.wait_for([&](const PaneScreen& s) {
        last = text_difference(shot, s);
        return last.empty();
    });
    EXPECT_TRUE(same) << what << ": " << last;
}

// After the program: the alternate screen left and the cursor shown.
void expect_restored(TmuxPane& pane) {
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
        return pane.format("alternate_on") == "0" && s.cursor_visible;
    })) << "alternate screen " << pane.format("alternate_on") << ", cursor shown "
        << pane.format("cursor_flag");
}

class TerminalInTmux : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
        dir_ = pctest::make_temp_dir();
    }
    // Whether a program of the build is there (the build makes them before the test).
    bool have(const std::string& program) {
        struct stat st;
        return stat((pctest::bin_dir() + "/" + program).c_str(), &st) == 0;
    }
    bool start(TmuxPane& pane, const std::string& program, const std::vector<std::string>& args,
               const std::string& workdir, const std::vector<std::string>& more_env = {}) {
        std::vector<std::string> argv = {pctest::bin_dir() + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = kPaneEnv;
        env.insert(env.end(), more_env.begin(), more_env.end());
        return pane.start(argv, workdir, env);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

#define REQUIRE_PROGRAM(name) \
    if (!have(name)) FAIL() << name << " is missing from the build"

// Each text scenario in a 100 x 30 pane: every screen as pcrun's screenshot of it, and the
// terminal given back at the end.
class TextScenarioInTmux : public TerminalInTmux, public testing::WithParamInterface<Scenario> {};

TEST_P(TextScenarioInTmux, PaneShowsEveryScreen) {
    const Scenario& sc = GetParam();
    REQUIRE_PROGRAM(sc.program);
    const std::string workdir = sc.in_bin ? pctest::bin_dir() : dir_;
    auto ref = pctest::run_pcrun({"--keys", termtest::key_script(sc, dir_)}, sc.program, sc.args, workdir);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;

    TmuxPane pane;
    ASSERT_TRUE(start(pane, sc.program, sc.args, workdir, sc.env));
    for (const ScenarioStep& step : sc.steps) {
        if (!step.keys.empty()) pane.send_keys(step.keys);
        if (!step.shot.empty()) expect_pane_shows(pane, path(step.shot), step.what.c_str());
    }
    EXPECT_EQ(pane.wait_for_end(), 0);
    expect_restored(pane);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TextScenarioInTmux, testing::ValuesIn(termtest::text_scenarios()),
                         [](const testing::TestParamInfo<Scenario>& instance) { return instance.param.name; });

// A text screen in a terminal larger than it stands in the middle, as pictures do: at 132 x 43
// lektor's 80 x 25 cells begin at column 27 of row 10.
TEST_F(TerminalInTmux, TextScreenStandsInTheMiddle) {
    REQUIRE_PROGRAM("lektor");
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("page.json") + " Esc"}, "lektor", {"text01.tp"}, pctest::bin_dir());
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    const pctest::Shot shot = pctest::read_shot(path("page.json"));
    TmuxPane pane;
    ASSERT_TRUE(start(pane, "lektor", {"text01.tp"}, pctest::bin_dir()));
    pane.resize(132, 43);
    std::string last;
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
        last = s.width != 132 ? "not resized yet" : text_difference(shot, s);
        return last.empty() && s.row_utf8(9).rfind(std::string(26, ' ') + shot.row_utf8(1).substr(0, 30), 0) == 0 &&
               s.row_utf8(8).find_first_not_of(' ') == std::string::npos;
    })) << last;
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

// The picture of mode 12h after F4: every cell of the 80 x 30 cells in the middle of the pane
// is an upper half block whose two colours are colours of the 8 x 8 pixels it stands for, and
// black surrounds it.
TEST_F(TerminalInTmux, KalderonPictureAfterF4InHalfBlocks) {
    REQUIRE_PROGRAM("kalderon");
    auto ref = pctest::run_pcrun({"--keys", "F4 shot:" + path("picture.pgm") + " Esc"}, "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    pctest::Pixels pic = pctest::read_pgm(path("picture.pgm"));
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);

    // The colours of mode 12h, from the BIOS of a machine of our own.
    pc::Machine* m = pc::create_private_machine();
    pc::attach_machine(m);
    pc::Registers r;
    r.ax = 0x0012;
    pc::int10(r);
    uint32_t rgb[16];
    for (int i = 0; i < 16; ++i) {
        rgb[i] = (uint32_t{m->palette[i][0]} << 16) | (uint32_t{m->palette[i][1]} << 8) | m->palette[i][2];
    }
    auto block_colours = [&](int x0, int y0) {
        std::set<uint32_t> colours;
        for (int y = y0; y < y0 + 8; ++y) {
            for (int x = x0; x < x0 + 8; ++x) colours.insert(rgb[pic.at(x, y) & 15]);
        }
        return colours;
    };

    // In true colour, and in the nearest of 256 colours where the terminal offers no more.
    struct Depth {
        const char* env;
        Colour::Kind kind;
        uint32_t (*code)(uint32_t rgb);
    };
    const Depth depths[] = {
        {"COLORTERM=truecolor", Colour::rgb, [](uint32_t c) { return c; }},
        {"COLORTERM=", Colour::indexed, [](uint32_t c) { return uint32_t{host::nearest_256(c)}; }},
    };
    for (const Depth& depth : depths) {
        SCOPED_TRACE(depth.env);
        auto block_codes = [&](int x0, int y0) {
            std::set<uint32_t> codes;
            for (uint32_t c : block_colours(x0, y0)) codes.insert(depth.code(c));
            return codes;
        };
        TmuxPane pane;
        ASSERT_TRUE(start(pane, "kalderon", {}, dir_, {depth.env}));
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }))
            << "no help screen";
        EXPECT_EQ(pane.format("window_bell_flag"), "0");
        pane.send_keys({"F4"});
        std::string last;
        bool shown = pane.wait_for([&](const PaneScreen& s) {
            char buf[200];
            for (int cy = 0; cy < 30; ++cy) {
                for (int cx = 0; cx < 80; ++cx) {
                    const termtest::PaneCell& c = s.at(10 + cx, cy);
                    if (c.ch != U'\u2580' || c.fg.kind != depth.kind || c.bg.kind != depth.kind ||
                        !block_codes(cx * 8, cy * 16).count(c.fg.value) ||
                        !block_codes(cx * 8, cy * 16 + 8).count(c.bg.value)) {
                        std::snprintf(buf, sizeof buf, "cell column %d row %d: \"%s\" in %s on %s",
                                      11 + cx, cy + 1, utf8_of(c.ch).c_str(),
                                      describe(c.fg).c_str(), describe(c.bg).c_str());
                        last = buf;
                        return false;
                    }
                }
            }
            return true;
        });
        ASSERT_TRUE(shown) << last;

        PaneScreen s = pane.capture();
        std::set<uint32_t> seen;
        const Colour black{depth.kind, depth.code(0)};
        for (int cy = 0; cy < 30; ++cy) {
            for (int cx = 0; cx < 100; ++cx) {
                const termtest::PaneCell& c = s.at(cx, cy);
                if (cx >= 10 && cx < 90) {
                    seen.insert(c.fg.value);
                    continue;
                }
                // Black beside the picture.
                EXPECT_EQ(c.ch, U' ') << "column " << cx + 1 << " row " << cy + 1;
                EXPECT_EQ(c.bg, black) << "column " << cx + 1 << " row " << cy + 1;
            }
        }
        EXPECT_GE(seen.size(), 8u) << "the picture has the bands of the full set";
        EXPECT_FALSE(s.cursor_visible);
        // The beep of a finished picture rings the terminal's bell.
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen&) { return pane.format("window_bell_flag") == "1"; }));

        pane.send_keys({"Escape"});
        EXPECT_EQ(pane.wait_for_end(), 0);
        expect_restored(pane);
    }
}

TEST_F(TerminalInTmux, MeshviewPromptWireFrameAndEndScreen) {
    REQUIRE_PROGRAM("meshview");
    std::filesystem::copy_file(pctest::testdata_dir() + "/asc/t3d_cube01_single_object.asc",
                               path("cube.asc"));
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("prompt.json") +
                                                " \"cube.asc\" Enter poll:3 Space",
                                  "--shot", path("end.json")},
                                 "meshview", {}, dir_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;

    TmuxPane pane;
    ASSERT_TRUE(start(pane, "meshview", {}, dir_));
    expect_pane_shows(pane, path("prompt.json"), "prompt screen");
    pane.type("cube.asc");
    pane.send_keys({"Enter"});
    // The turning wire frame, red on black, in Braille dots (thin lines over a plain surface).
    const Colour red{Colour::rgb, 0xAA0000};
    bool wire = pane.wait_for([&](const PaneScreen& s) {
        for (const auto& row : s.rows) {
            for (const auto& c : row) {
                if (c.ch > U'\u2800' && c.ch <= U'\u28FF' && c.fg == red) return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(wire) << "no red wire frame in the pane";
    pane.send_keys({"Space"});
    EXPECT_EQ(pane.wait_for_end(), 0);

    // The end screen stays in the terminal after the program: its rows up to the cursor.
    pctest::Shot end = pctest::read_shot(path("end.json"));
    PaneScreen s = pane.capture();
    for (int row = 1; row < end.cursor_row; ++row) {
        std::string want = end.row_utf8(row);
        while (!want.empty() && want.back() == ' ') want.pop_back();
        std::string got = s.row_utf8(row - 1);
        while (!got.empty() && got.back() == ' ') got.pop_back();
        EXPECT_EQ(got, want) << "end screen row " << row << "; the pane:\n" << [&] {
            std::string all;
            for (int y = 0; y < 8; ++y) all += s.row_utf8(y) + "|\n";
            return all;
        }();
    }
    EXPECT_NE(end.row_utf8(1).find("Vertices: "), std::string::npos);
}

TEST_F(TerminalInTmux, SmallTerminalGetsAMessageUntilEnlarged) {
    REQUIRE_PROGRAM("kalderon");
    auto ref = pctest::run_pcrun({"--keys", "shot:" + path("help.json") + " Esc"}, "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;

    TmuxPane pane;
    ASSERT_TRUE(start(pane, "kalderon", {}, dir_));
    expect_pane_shows(pane, path("help.json"), "help screen");
    pane.resize(70, 20);
    EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) {
        return s.row_utf8(0).find("enlarge the terminal to 80 x 16") != std::string::npos;
    })) << pane.capture().row_utf8(0);
    // Narrower than the message: it breaks between words.
    pane.resize(20, 5);
    EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) {
        return s.row_utf8(0).rfind("Please enlarge the ", 0) == 0 && s.row_utf8(1).rfind("terminal to 80 x 16 ", 0) == 0 &&
               s.row_utf8(2).rfind("(it is 20 x 5). ", 0) == 0;
    })) << pane.capture().row_utf8(0) << "|" << pane.capture().row_utf8(1) << "|" << pane.capture().row_utf8(2);
    pane.resize(100, 30);
    expect_pane_shows(pane, path("help.json"), "help screen after enlarging");
    // Ctrl-C is no signal here: it reaches the program as Ctrl-Break, which ends it.
    pane.send_keys({"C-c"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

// Ended by a signal, the program leaves the terminal as it found it: the alternate screen is
// left and the cursor is shown again.
TEST_F(TerminalInTmux, SignalsRestoreTheTerminal) {
    REQUIRE_PROGRAM("kalderon");
    for (int sig : {SIGTERM, SIGSEGV}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGSEGV");
        TmuxPane pane;
        ASSERT_TRUE(start(pane, "kalderon", {}, dir_));
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }));
        ASSERT_EQ(pane.format("alternate_on"), "1");
        int pid = pane.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        // 128 + the signal; a sanitizer build reports a fault and exits with its own code.
        EXPECT_GT(pane.wait_for_end(), 0);
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            return pane.format("alternate_on") == "0" && s.cursor_visible && !s.has("Version 2.1");
        })) << "alternate screen " << pane.format("alternate_on") << ", cursor shown "
            << pane.format("cursor_flag");
    }
}

// Every signal whose default action ends the process puts the terminal back first, sent to
// pcrun or to a program that shows its machine itself: the shell after it finds echo and
// line editing on again, the alternate screen left and the cursor shown.
TEST_F(TerminalInTmux, EveryEndingSignalRestoresTheTerminal) {
    REQUIRE_PROGRAM("pcrun");
    REQUIRE_PROGRAM("pctestprog");
    const std::string bin = pctest::bin_dir();
    const std::string runner = bin + "/pcrun --display terminal -- " + bin + "/pctestprog write:ready spin";
    const std::string alone = bin + "/pctestprog write:ready spin";
    struct Case {
        int sig;
        const std::string& command;
    };
    const Case cases[] = {{SIGUSR1, runner},   {SIGALRM, runner},  {SIGXCPU, runner},  {SIGPWR, runner},
                          {SIGTRAP, runner},   {SIGSTKFLT, runner}, {SIGRTMIN, runner}, {SIGUSR2, alone},
                          {SIGVTALRM, alone},  {SIGPROF, alone},   {SIGXFSZ, alone},   {SIGSYS, alone},
                          {SIGRTMAX, alone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " to " + c.command);
        TmuxPane pane;
        ASSERT_TRUE(pane.start({"/bin/sh", "-c", c.command + "; stty -a; echo END"}, dir_, kPaneEnv));
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("ready"); }));
        ASSERT_EQ(pane.format("alternate_on"), "1");
        // The child of the command's shell: pcrun, or the program itself.
        const std::string shell = std::to_string(pane.program_pid());
        const std::string children = pctest::read_file("/proc/" + shell + "/task/" + shell + "/children");
        const int pid = std::atoi(children.c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.sig), 0);
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            return s.has("END") && pane.format("alternate_on") == "0" && s.cursor_visible;
        })) << "alternate screen " << pane.format("alternate_on");
        const PaneScreen end = pane.capture();
        EXPECT_TRUE(end.has(" icanon") && !end.has("-icanon") && !end.has("-echo ")) << "the terminal is left raw";
    }
}

}  // namespace
