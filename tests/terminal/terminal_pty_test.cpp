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

// Answers to the questions at start that come in time, late (after the front end stopped
// waiting) or not at all: none reaches the program as keys, keys typed around them do, and a
// terminal that never answers gets its first screen without waiting longer than the front
// end's short wait.
TEST(TerminalOnPty, LateAndAbsentAnswersAreNoKeysAndCostNoWait) {
    if (!built("pcrun") || !built("pctestprog")) GTEST_SKIP() << "pcrun or pctestprog is not built yet";
    const std::string kAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[4;520;720t\x1b[?1;0;256S\x1b[?62;4;22c";
    struct Row {
        const char* what;
        std::chrono::milliseconds after;  // when the answers come
        std::vector<std::string> pieces;  // empty: never
    };
    const Row rows[] = {
        {"in time", 0ms, {kAnswers}},
        {"late", 400ms, {kAnswers}},
        {"late, in pieces", 400ms, {kAnswers.substr(0, 20), kAnswers.substr(20, 7), kAnswers.substr(27)}},
        {"never", 0ms, {}},
    };
    const std::string dir = pctest::make_temp_dir();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string transcript = dir + "/transcript";
        std::filesystem::remove(transcript);
        PtyTerminal term;
        std::vector<std::string> argv = pctestprog({"write:ready", "key", "key"});
        argv.insert(argv.begin() + 1, {"--transcript", transcript});
        ASSERT_TRUE(term.start(argv, dir, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}));
        ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find(kQuestions) != std::string::npos; }, 20s));
        const PtyTerminal::Clock::time_point asked = PtyTerminal::Clock::now();
        term.write("a");  // typed while the answers are awaited
        std::this_thread::sleep_for(r.after);
        for (const std::string& piece : r.pieces) {
            term.write(piece);
            std::this_thread::sleep_for(100ms);  // more than a lone Esc waits for the rest of its keys
        }
        ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find("ready") != std::string::npos; }, 20s));
        if (r.pieces.empty()) {
            // The front end waits 150 ms for an answer; a bound four times that catches a
            // wait for the late answers.
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(PtyTerminal::Clock::now() - asked);
            EXPECT_LT(waited.count(), 600) << "the first screen came " << waited.count() << " ms after the questions";
        }
        std::this_thread::sleep_for(100ms);
        term.write("b");
        EXPECT_EQ(term.wait_for_end(20s), 0);
        EXPECT_EQ(pctest::read_file(transcript), "ready[97][98]");
    }
}

}  // namespace
