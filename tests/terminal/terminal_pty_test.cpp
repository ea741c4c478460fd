// The terminal front end on a pseudo terminal whose other side is the test: how it chooses
// the way of drawing pictures from the terminal's answers and PC_TERMINAL_GRAPHICS, answers
// that come late or never, and a terminal that stops reading for a while.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/picture_stream.h"
#include "tests/terminal/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using termtest::PtyTerminal;

const char kQuestions[] = "\x1b[c";  // the last of the questions asked at start
const char kSixelStart[] = "\x1bP0;1;0q";
const char kKittyImage[] = "\x1b_Ga=T";
const char kHalfBlock[] = "\u2580";

bool built(const char* name) { return access((pctest::bin_dir() + "/" + name).c_str(), X_OK) == 0; }

// pcrun with the terminal display running pctestprog with `commands`.
std::vector<std::string> pctestprog(const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {pctest::bin_dir() + "/pcrun", "--display", "terminal", "--",
                                     pctest::bin_dir() + "/pctestprog"};
    argv.insert(argv.end(), commands.begin(), commands.end());
    return argv;
}

// A graphics screen with a white block in its top left corner, then a key read.
std::vector<std::string> picture_then_key() {
    std::vector<std::string> commands = {"mode:12"};
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; x += 2) commands.push_back("pixel:" + std::to_string(x) + "," + std::to_string(y) + ",15");
    }
    commands.push_back("key");
    return commands;
}

// What each PC_TERMINAL_GRAPHICS picks, with a terminal that answers as told.
TEST(TerminalOnPty, GraphicsChoiceFollowsTheVariableAndTheAnswers) {
    if (!built("pcrun") || !built("pctestprog")) GTEST_SKIP() << "pcrun or pctestprog is not built yet";
    const std::string kBoth = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
    const std::string kSixel = "\x1b[?62;4;22c";
    const std::string kNone = "\x1b[?62;22c";
    enum Want { symbols, sixel, kitty };
    struct Row {
        const char* value;  // nullptr: not set
        std::string answers;
        Want want;
    };
    const Row rows[] = {
        {nullptr, kBoth, kitty},  // auto: kitty first
        {"auto", kSixel, sixel},
        {"auto", kNone, symbols},
        {"auto", "", symbols},    // no answer at all
        {"sixel", kBoth, sixel},
        {"sixel", kNone, sixel},
        {"kitty", kSixel, kitty},
        {"kitty", "", kitty},
        {"symbols", kBoth, symbols},
        {"pixels", kSixel, sixel},  // unknown: auto
        {"", kNone, symbols},
    };
    const std::string dir = pctest::make_temp_dir();
    for (const Row& r : rows) {
        const std::string what = std::string(r.value ? r.value : "(not set)") + " with answers \"" +
                                 (r.answers.empty() ? "" : r.answers.substr(1)) + "\"";
        SCOPED_TRACE(what);
        std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
        if (r.value != nullptr) env.push_back(std::string("PC_TERMINAL_GRAPHICS=") + r.value);
        PtyTerminal term;
        ASSERT_TRUE(term.start(pctestprog(picture_then_key()), dir, env));
        const bool asked = term.wait_for([](const std::string& o) { return o.find(kQuestions) != std::string::npos; }, 3s);
        // symbols asks nothing; the others ask and get their answer.
        EXPECT_EQ(asked, r.value == nullptr || std::string(r.value) != "symbols");
        if (asked && !r.answers.empty()) term.write(r.answers);
        const char* marker = r.want == sixel ? kSixelStart : r.want == kitty ? kKittyImage : kHalfBlock;
        EXPECT_TRUE(term.wait_for([&](const std::string& o) { return o.find(marker) != std::string::npos; }, 20s))
            << "no " << (r.want == sixel ? "sixel image" : r.want == kitty ? "kitty image" : "half blocks");
        term.write("x");
        EXPECT_EQ(term.wait_for_end(20s), 0);
        const std::string out = term.output();
        EXPECT_EQ(out.find(kSixelStart) != std::string::npos, r.want == sixel);
        EXPECT_EQ(out.find(kKittyImage) != std::string::npos, r.want == kitty);
    }
}

}  // namespace
