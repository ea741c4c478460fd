// How a program run directly chooses its display, over DISPLAY (unset, unreachable, a real
// one), TERM (unset, dumb, unknown, xterm-256color), PC_DISPLAY and a terminal or none: each
// row the front end it shows, its exit code and the one line it says, under a time limit, so
// that a program waiting for a display that shows nothing fails the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"
#ifdef PCTEST_HAVE_X
#include "tests/support/x_display.h"
#endif
#include "tests/terminal/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using termtest::PtyTerminal;

enum class Shown { window, terminal, plain, none, refused };

const char* describe(Shown s) {
    switch (s) {
        case Shown::window: return "the window";
        case Shown::terminal: return "the terminal";
        case Shown::plain: return "the dumb terminal's plain text";
        case Shown::none: return "no display";
        case Shown::refused: return "a refusal";
    }
    return "?";
}

struct Row {
    std::vector<std::string> env;  // DISPLAY, TERM, PC_DISPLAY as the row has them
    bool pty;                      // standard input and output a terminal, else /dev/null and a file
    Shown shown;
    int exit_code;
    std::string line;  // what it says on standard error ("" for nothing)
};

const char kEnterScreen[] = "\x1b[?1049h";
const char kText[] = "PODSTAWY";  // lektor's first line of text01.tp

class DisplayChoice : public testing::Test {
protected:
    void SetUp() override {
        dir_ = pctest::lektor_folder();
    }

    // lektor on a pseudo terminal: what it showed there, and its end (Esc where it shows).
    void run_on_pty(const Row& r) {
        PtyTerminal term;
        std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), r.env.begin(), r.env.end());
        env.push_back(pctest::asan_options_without_leak_check());
        ASSERT_TRUE(term.start({pctest::bin_dir() + "/lektor", "text01.tp"}, dir_, env));
        int code = -1;
        if (r.shown == Shown::terminal || r.shown == Shown::plain) {
            EXPECT_TRUE(term.wait_for([](const std::string& o) { return o.find(kText) != std::string::npos; }, 20s))
                << "nothing shown: " << testing::PrintToString(term.output());
            std::this_thread::sleep_for(200ms);
            term.write("\x1b");
            code = term.wait_for_end(20s);
        } else if (r.shown == Shown::window) {
#ifdef PCTEST_HAVE_X
            const std::string xdotool = pctest::find_tool("xdotool");
            const std::string id = pctest::wait_for_window(xdotool, r.env, term.pid(), [&] { return false; });
            EXPECT_FALSE(id.empty()) << "no window";
            kill(term.pid(), SIGTERM);
            code = term.wait_for_end(20s);
            code = code == 128 + SIGTERM ? 0 : code;  // ended by the test, as it should be
#endif
        } else {
            code = term.wait_for_end(20s);
        }
        EXPECT_EQ(code, r.exit_code) << testing::PrintToString(term.output());
        std::this_thread::sleep_for(100ms);
        const std::string out = term.output();
        EXPECT_EQ(out.find(kEnterScreen) != std::string::npos, r.shown == Shown::terminal)
            << testing::PrintToString(out);
        if (r.shown == Shown::plain) {
            EXPECT_EQ(out.find('\x1b'), std::string::npos) << testing::PrintToString(out);
        }
        if (!r.line.empty()) {
            EXPECT_NE(out.find(r.line + "\r\n"), std::string::npos) << testing::PrintToString(out);
        }
    }

    // lektor with standard input /dev/null and its output into files: no terminal.
    void run_without_terminal(const Row& r) {
        std::vector<std::string> env = r.env;
        env.push_back(pctest::asan_options_without_leak_check());
        const pctest::ChildOutcome ended = pctest::run_child({.argv = {pctest::bin_dir() + "/lektor", "text01.tp"},
                                                              .workdir = dir_,
                                                              .stdout_path = dir_ + "/out",
                                                              .stderr_path = dir_ + "/err",
                                                              .env = env,
                                                              .unset = {"DISPLAY", "WAYLAND_DISPLAY", "TERM"},
                                                              .own_group = true},
                                                             20s);
        const std::string& err = ended.err;
        EXPECT_EQ(ended.exit_code, r.exit_code) << err;
        if (r.line.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.substr(0, err.find('\n') + 1), r.line + "\n") << err;
        }
    }

    std::string dir_;
};

const char kNoKey[] = "lektor: waits for a key, but no display is shown and no key script runs; ending";

TEST_F(DisplayChoice, EachRowItsFrontEndExitCodeAndLine) {
    std::vector<Row> rows = {
        // In a terminal.
        {{"DISPLAY=", "TERM=xterm-256color"}, true, Shown::terminal, 0, ""},
        {{"DISPLAY=:77", "TERM=xterm-256color"}, true, Shown::terminal, 0,
         "lektor: DISPLAY=:77 cannot be reached; showing the machine in the terminal"},
        {{"DISPLAY=", "TERM="}, true, Shown::refused, 1, "lektor: TERM is not set; try TERM=xterm-256color"},
        {{"DISPLAY=", "TERM=xterm-bogus"}, true, Shown::refused, 1,
         "lektor: TERM=xterm-bogus has no terminfo entry; try TERM=xterm-256color"},
        {{"DISPLAY=:77", "TERM=xterm-bogus"}, true, Shown::refused, 1,
         "lektor: DISPLAY=:77 cannot be reached; TERM=xterm-bogus has no terminfo entry; try TERM=xterm-256color"},
        {{"DISPLAY=", "TERM=dumb"}, true, Shown::plain, 0, ""},
        {{"DISPLAY=", "TERM=xterm-256color", "PC_DISPLAY=window"}, true, Shown::refused, 1,
         "lektor: cannot open a window: no graphical display is named (DISPLAY, WAYLAND_DISPLAY)"},
        {{"DISPLAY=:77", "TERM=xterm-256color", "PC_DISPLAY=window"}, true, Shown::refused, 1,
         "lektor: cannot open a window: DISPLAY=:77 cannot be reached"},
        {{"DISPLAY=", "TERM=xterm-bogus", "PC_DISPLAY=terminal"}, true, Shown::refused, 1,
         "lektor: cannot show the machine in this terminal: TERM=xterm-bogus has no terminfo entry; try "
         "TERM=xterm-256color"},
        {{"DISPLAY=", "TERM=xterm-256color", "PC_DISPLAY=none"}, true, Shown::none, 124, kNoKey},
        // Without a terminal (cron, `ssh host command`, CI).
        {{}, false, Shown::none, 124, "lektor: no window or terminal to show the machine; running without a display"},
        {{"DISPLAY=:77", "TERM=xterm-256color"}, false, Shown::none, 124,
         "lektor: no window or terminal to show the machine (DISPLAY=:77 cannot be reached); running without a display"},
        {{"PC_DISPLAY=terminal", "TERM=xterm-256color"}, false, Shown::refused, 1,
         "lektor: cannot show the machine in this terminal: standard input and output are not a terminal"},
        {{"PC_DISPLAY=none"}, false, Shown::none, 124, kNoKey},
    };
    // A real display, where the machine has one to give.
#ifdef PCTEST_HAVE_X
    std::unique_ptr<pctest::VirtualDisplay> x;
    if (!pctest::find_tool("Xvfb").empty() && !pctest::find_tool("xdotool").empty()) {
        x = std::make_unique<pctest::VirtualDisplay>("1024x768x24");
        if (!x->display().empty()) {
            rows.push_back({{"DISPLAY=" + x->display(), "TERM=xterm-256color"}, true, Shown::window, 0, ""});
        }
    }
#endif
    if (rows.back().shown != Shown::window) std::fprintf(stderr, "no Xvfb and xdotool: the window's row is left out\n");
    for (const Row& r : rows) {
        std::string what = r.pty ? "terminal" : "no terminal";
        for (const std::string& e : r.env) what += " " + e;
        SCOPED_TRACE(what + ": " + describe(r.shown));
        if (r.pty) run_on_pty(r);
        else run_without_terminal(r);
    }
}

}  // namespace
