// The terminal front end on a pseudo terminal whose other side is the test: how it chooses
// the way of drawing pictures from the terminal's answers and PC_TERMINAL_GRAPHICS, answers
// that come late or never, and a terminal that stops reading for a while.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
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
    if (!built("pcrun") || !built("pctestprog")) FAIL() << "pcrun or pctestprog is missing from the build";
    const std::string kBoth = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
    const std::string kSixel = "\x1b[?62;4;22c";
    const std::string kNone = "\x1b[?62;22c";
    enum Want { symbols, sixel, kitty };
    struct Row {
        const char* value;  // nullptr: not set
        std::string answers;
        Want want;
        bool asks = true;       // whether the terminal is asked at all
        const char* env = "";   // more of the environment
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
        {"symbols", kBoth, symbols, false},
        {"pixels", kSixel, sixel},  // unknown: auto
        {"", kNone, symbols},
        // tmux passes no pictures on: half blocks, unless a protocol is asked for.
        {"auto", kBoth, symbols, false, "TMUX=/tmp/tmux-0/default,1,0"},
        {"sixel", kSixel, sixel, true, "TMUX=/tmp/tmux-0/default,1,0"},
    };
    const std::string dir = pctest::make_temp_dir();
    for (const Row& r : rows) {
        const std::string what = std::string(r.value ? r.value : "(not set)") + " with answers \"" +
                                 (r.answers.empty() ? "" : r.answers.substr(1)) + "\" " + r.env;
        SCOPED_TRACE(what);
        std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
        if (r.env[0] != '\0') env.push_back(r.env);
        if (r.value != nullptr) env.push_back(std::string("PC_TERMINAL_GRAPHICS=") + r.value);
        PtyTerminal term;
        ASSERT_TRUE(term.start(pctestprog(picture_then_key()), dir, env));
        if (r.asks) {
            ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find(kQuestions) != std::string::npos; }, 20s));
            if (!r.answers.empty()) term.write(r.answers);
        }
        const char* marker = r.want == sixel ? kSixelStart : r.want == kitty ? kKittyImage : kHalfBlock;
        EXPECT_TRUE(term.wait_for([&](const std::string& o) { return o.find(marker) != std::string::npos; }, 20s))
            << "no " << (r.want == sixel ? "sixel image" : r.want == kitty ? "kitty image" : "half blocks");
        term.write("x");
        EXPECT_EQ(term.wait_for_end(20s), 0);
        const std::string out = term.output();
        EXPECT_EQ(out.find(kSixelStart) != std::string::npos, r.want == sixel);
        EXPECT_EQ(out.find(kKittyImage) != std::string::npos, r.want == kitty);
        EXPECT_EQ(out.find(kQuestions) != std::string::npos, r.asks);
    }
}

// Answers to the questions at start that come in time, late (after the front end stopped
// waiting) or not at all: none reaches the program as keys, keys typed around them do, and a
// terminal that never answers gets its first screen without waiting longer than the front
// end's short wait.
TEST(TerminalOnPty, LateAndAbsentAnswersAreNoKeysAndCostNoWait) {
    if (!built("pcrun") || !built("pctestprog")) FAIL() << "pcrun or pctestprog is missing from the build";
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

// A terminal that stops reading while meshview turns its torus, then reads again: the machine
// runs on all the while (its screenshots at retrace counts keep coming), what the front end
// wrote meanwhile is no more than the terminal holds and about one picture (frames skipped, not
// queued), and once reading resumes the pictures go on with new frames of the torus. In sixel
// and in the kitty protocol, a test each.
class BackedUpTerminal : public testing::TestWithParam<const char*> {};

TEST_P(BackedUpTerminal, SkipsFramesAndBlocksNothing) {
    for (const char* p : {"pcrun", "meshview"}) {
        if (!built(p)) FAIL() << p << " is missing from the build";
    }
    const std::string dir = pctest::make_temp_dir();
    std::filesystem::copy_file(pctest::bin_dir() + "/torus.asc", dir + "/torus.asc");
    auto ref = pctest::run_pcrun({"--keys", "frame:3 shot:" + dir + "/frame.png frame:1 Space"}, "meshview",
                                 {"torus.asc"}, dir);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    auto frame = pctest::read_png_file(dir + "/frame.png");
    ASSERT_TRUE(frame);
    auto red_pixels = [](const pctest::Image& img) {
        int n = 0;
        for (size_t i = 0; i < img.rgb.size(); i += 3) n += img.rgb[i] > 150 && img.rgb[i + 1] < 30 && img.rgb[i + 2] < 30;
        return n;
    };
    const int want_red = red_pixels(*frame);
    ASSERT_GT(want_red, 1000);
    const size_t capacity = PtyTerminal::capacity();
    ASSERT_GT(capacity, 0u);

    // Screenshots every 20 retrace starts, for much longer than the test runs.
    std::string script;
    for (int i = 0; i < 500; ++i) script += "frame:20 shot:" + dir + "/shot.json ";
    auto shots_taken = [&] { return std::filesystem::exists(dir + "/shot.json") ? std::filesystem::last_write_time(dir + "/shot.json") : std::filesystem::file_time_type{}; };

    const char* kind = GetParam();
    auto pictures = [&](const std::string& out) {
        return std::string(kind) == "sixel" ? termtest::sixel_pictures(out) : termtest::kitty_pictures(out);
    };
    std::filesystem::remove(dir + "/shot.json");
    PtyTerminal term;
    ASSERT_TRUE(term.start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--keys", script, "--",
                            pctest::bin_dir() + "/meshview", "torus.asc"},
                           dir, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PC_SCALE=integer",  // 1:1
                                 std::string("PC_TERMINAL_GRAPHICS=") + kind}));
    ASSERT_TRUE(term.wait_for([&](const std::string& o) { return pictures(o).size() >= 3; }, 30s))
        << "no pictures: " << term.output().size() << " bytes: " << term.output().substr(0, 400);

    term.pause_reading();
    // The machine runs on: new screenshots while nothing is read.
    const auto before = shots_taken();
    bool ran_on = false;
    for (int i = 0; i < 2 && !ran_on; ++i) {
        std::this_thread::sleep_for(1s);
        ran_on = shots_taken() != before;
    }
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(ran_on) << "no screenshot while the terminal did not read";
    const size_t resumed_at = term.output().size();
    term.resume_reading();
    std::this_thread::sleep_for(1500ms);

    const std::string out = term.output();
    const auto chunks = term.chunks();
    // What came at once on reading again: everything the front end wrote while nothing
    // was read. Its next picture comes only a tick later.
    size_t burst_end = resumed_at;
    PtyTerminal::Clock::time_point last{};
    for (const PtyTerminal::Chunk& c : chunks) {
        if (c.offset < resumed_at) continue;
        if (last != PtyTerminal::Clock::time_point{} && c.at - last > 5ms) break;
        last = c.at;
        burst_end = c.offset;
    }
    for (const PtyTerminal::Chunk& c : chunks) {
        if (c.offset > burst_end) {
            burst_end = c.offset;
            break;
        }
    }
    const auto all = pictures(out);
    size_t largest = 0;
    for (size_t i = 1; i < all.size(); ++i) largest = std::max(largest, all[i].end - all[i - 1].end);
    EXPECT_LE(burst_end - resumed_at, capacity + 2 * largest)
        << "written while nothing was read: " << burst_end - resumed_at << " bytes; the terminal holds "
        << capacity << ", a picture is up to " << largest;
    // New frames after that, the last one not any shown before.
    std::vector<const termtest::StreamPicture*> old, fresh;
    for (const auto& p : all) (p.end <= burst_end ? old : fresh).push_back(&p);
    ASSERT_GE(fresh.size(), 2u) << "no new pictures after reading again";
    const pctest::Image& latest = fresh.back()->pixels;
    for (const auto* p : old) EXPECT_NE(p->pixels.rgb, latest.rgb) << "an old frame shown last";
    EXPECT_EQ(latest.width, 640);
    // The new pictures show the torus at 1:1 as pcrun's frame has it. A picture taken while
    // the program draws or has just cleared its single page shows part of it, as a monitor
    // would, so the fullest of them is compared.
    int red = 0;
    for (const auto* p : fresh) red = std::max(red, red_pixels(p->pixels));
    EXPECT_TRUE(red > want_red * 7 / 10 && red < want_red * 13 / 10) << red << " red pixels where pcrun's frame has " << want_red;

    // And it ends at a key, as ever.
    term.write(" ");
    EXPECT_EQ(term.wait_for_end(20s), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BackedUpTerminal, testing::Values("sixel", "kitty"),
                         [](const testing::TestParamInfo<const char*>& instance) {
                             return std::string(instance.param);
                         });

}  // namespace

namespace {

using pctest::process_state;

bool in_raw_mode(const PtyTerminal& term) {
    termios mode{};
    return term.mode(mode) && (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// A program stopped from outside (`kill -STOP`, no handler sees it) while the shell takes the
// terminal back into its line mode and its own screen, then resumed (`kill -CONT`, `fg`):
// raw mode, the alternate screen and the picture come back, and a key reaches the program.
TEST(TerminalOnPty, StoppedFromOutsideAndResumedTakesTheTerminalBack) {
    if (!built("lektor")) FAIL() << "lektor is missing from the build";
    const std::string dir = pctest::lektor_folder();
    const std::string kEnterScreen = "\x1b[?1049h";
    const std::string kText = "PODSTAWY PROGRAMOWANIA";
    PtyTerminal term;
    ASSERT_TRUE(term.start({pctest::bin_dir() + "/lektor", "text01.tp"}, dir,
                           {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PC_DISPLAY=terminal"}));
    ASSERT_TRUE(term.wait_for([&](const std::string& o) { return o.find(kText) != std::string::npos; }, 20s));
    ASSERT_TRUE(in_raw_mode(term));
    kill(term.pid(), SIGSTOP);
    for (int i = 0; i < 200 && process_state(term.pid()) != 'T'; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(process_state(term.pid()), 'T');
    termios shell{};
    ASSERT_TRUE(term.mode(shell));
    shell.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    shell.c_iflag |= ICRNL;
    shell.c_oflag |= OPOST | ONLCR;
    term.set_mode(shell);
    const size_t before = term.output().size();
    kill(term.pid(), SIGCONT);
    EXPECT_TRUE(term.wait_for(
        [&](const std::string& o) {
            const size_t enter = o.find(kEnterScreen, before);
            return enter != std::string::npos && o.find(kText, enter) != std::string::npos;
        },
        10s))
        << "no alternate screen and text after the resume";
    for (int i = 0; i < 200 && !in_raw_mode(term); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(in_raw_mode(term)) << "the terminal stayed in line mode";
    term.write("\x1b");
    EXPECT_EQ(term.wait_for_end(10s), 0) << "Esc did not reach lektor";
}

}  // namespace

namespace {

// The end leaves the shell's screen as it was found: the alternate screen is left once, and
// after that nothing moves the cursor or erases (the prompt stays where the shell had it); only
// the last text screen follows, as text.
TEST(TerminalOnPty, TheEndLeavesTheAlternateScreenOnceAndMovesNothingAfter) {
    if (!built("lektor")) FAIL() << "lektor is missing from the build";
    const std::string dir = pctest::lektor_folder();
    const std::string kLeaveScreen = "\x1b[?1049l";
    for (const char* program : {"lektor", "pcrun"}) {
        SCOPED_TRACE(program);
        std::vector<std::string> argv = {pctest::bin_dir() + "/lektor", "text01.tp"};
        if (std::string(program) == "pcrun") argv.insert(argv.begin(), {pctest::bin_dir() + "/pcrun", "--display", "terminal", "--"});
        PtyTerminal term;
        ASSERT_TRUE(term.start(argv, dir, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PC_DISPLAY=terminal"}));
        ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find("PODSTAWY") != std::string::npos; }, 20s));
        term.write("\x1b");
        ASSERT_EQ(term.wait_for_end(10s), 0);
        ASSERT_TRUE(term.wait_for_closed(10s)) << "the last bytes read";
        const std::string out = term.output();
        const size_t leave = out.find(kLeaveScreen);
        ASSERT_NE(leave, std::string::npos);
        EXPECT_EQ(out.find(kLeaveScreen, leave + 1), std::string::npos) << "the alternate screen was left twice";
        std::string after = out.substr(leave + kLeaveScreen.size());
        const std::string kTitleBack = "\x1b[23;0;0t";  // the rest of xterm's rmcup: the title as it was
        if (after.rfind(kTitleBack, 0) == 0) after.erase(0, kTitleBack.size());
        // Keypad and cursor modes may be set back (ESC [ ? ... l / h, ESC >); no other sequence.
        for (size_t i = after.find('\x1b'); i != std::string::npos; i = after.find('\x1b', i + 1)) {
            const std::string seq = after.substr(i, 8);
            const bool mode = seq.rfind("\x1b[?", 0) == 0 || seq.rfind("\x1b>", 0) == 0;
            EXPECT_TRUE(mode) << "after the end of the alternate screen: " << testing::PrintToString(seq);
        }
    }
}

}  // namespace

namespace {

// Ctrl-Z during an animation in a terminal that shows sixel, in a shell with job control: from
// the moment the terminal is given back to the shell until `fg` has the program's own screen
// again, nothing of the picture reaches the shell's screen (a picture drawn there would stand
// over the shell's lines and move its cursor, where the last text screen is then printed).
TEST(TerminalOnPty, CtrlZAndFgDrawNothingOnTheShellsScreen) {
    if (!built("meshview")) FAIL() << "meshview is missing from the build";
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
    const std::string kEnterScreen = "\x1b[?1049h";
    PtyTerminal term;
    ASSERT_TRUE(term.start({"/bin/bash", "--norc", "--noprofile", "-i"}, pctest::bin_dir(),
                           {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PS1=$ ", "PC_DISPLAY=terminal",
                            "PC_TERMINAL_GRAPHICS=sixel"}));
    ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find("$ ") != std::string::npos; }, 10s));
    term.write("./meshview torus.asc\r");
    auto pictures_after = [&](size_t from, int count) {
        return term.wait_for(
            [&](const std::string& o) {
                size_t at = from;
                for (int i = 0; i < count; ++i) {
                    at = o.find(kSixelStart, at);
                    if (at == std::string::npos) return false;
                    ++at;
                }
                return true;
            },
            20s);
    };
    ASSERT_TRUE(pictures_after(0, 3)) << "the torus is not turning in sixel";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const size_t before = term.output().size();
        term.write("\x1a");
        ASSERT_TRUE(term.wait_for([&](const std::string& o) { return o.find("Stopped", before) != std::string::npos; }, 10s));
        std::this_thread::sleep_for(200ms);
        const size_t stopped = term.output().find("Stopped", before);
        term.write("fg\r");
        ASSERT_TRUE(term.wait_for([&](const std::string& o) { return o.find(kEnterScreen, stopped) != std::string::npos; }, 10s));
        const std::string out = term.output();
        const size_t back = out.find(kEnterScreen, stopped);
        EXPECT_EQ(out.substr(stopped, back - stopped).find(kSixelStart), std::string::npos)
            << "a picture was drawn on the shell's screen after fg";
        ASSERT_TRUE(pictures_after(back, 3)) << "the torus did not turn again after fg";
    }
    term.write(" ");
    ASSERT_TRUE(term.wait_for([](const std::string& o) { return o.find("Faces:") != std::string::npos; }, 10s));
    term.write("exit\r");
    EXPECT_EQ(term.wait_for_end(10s), 0);
}

}  // namespace
