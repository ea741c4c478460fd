// The window on a real X display: programs shown in it, driven by X key events, look as
// pcrun's screenshots of the same moments say.
//
// A virtual X server (Xvfb) is started for the test; xdotool sends the keys and the window's
// pixels are read back from the X server. The tests skip when those tools or the programs
// are missing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/png_writer.h"
#include "host/window/picture_scaler.h"
#include "host/window/window_layout.h"
#include "tests/recording/gif_file.h"
#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"
#include "tests/support/png_image.h"
#include "tests/support/x_display.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pctest::find_tool;
using pctest::Image;
using pctest::read_png_file;
using pctest::run_tool;
using pctest::wait_exit;

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

class WindowOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = find_tool("Xvfb");
        xdotool_ = find_tool("xdotool");
        if (xvfb_.empty() || xdotool_.empty()) return;
        x_ = std::make_unique<pctest::VirtualDisplay>("2048x1600x24");
        display_ = x_->display();
    }

    static void TearDownTestSuite() { x_.reset(); }

    void SetUp() override {
        if (xvfb_.empty() || xdotool_.empty()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (packages xvfb, xdotool)";
        }
        if (display_.empty()) GTEST_SKIP() << "Xvfb did not start";
        for (const char* p : {"pcrun", "kalderon", "lektor"}) {
            if (!executable(pctest::bin_dir() + "/" + p)) {
                FAIL() << "the program " << p << " is missing from the build";
            }
        }
        dir_ = pctest::make_temp_dir();
        env_ = {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", pctest::asan_options_without_leak_check()};
    }

    void TearDown() override {
        if (child_ > 0) {
            kill(-child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    // Starts `args` (pcrun or a program) on the X display, in the test's folder.
    void start(const std::vector<std::string>& args) {
        child_ = pctest::start_child({.argv = args,
                                      .workdir = dir_,
                                      .stdout_path = dir_ + "/stdout",
                                      .stderr_path = dir_ + "/stderr",
                                      .env = env_,
                                      .unset = {"WAYLAND_DISPLAY"},
                                      .own_group = true});
        ASSERT_GT(child_, 0);
    }

    std::string child_stderr() const { return pctest::read_file(dir_ + "/stderr"); }

    // The window of the started process, once it is shown.
    std::string find_window() {
        std::string id = pctest::wait_for_window(xdotool_, env_, child_, [&] { return wait_exit(child_, 0ms) >= 0; });
        if (!id.empty()) return id;
        auto all = run_tool({xdotool_, "search", "--name", "."}, env_);
        std::fprintf(stderr, "no window of process %d on %s; windows there: %s\n",
                     static_cast<int>(child_), display_.c_str(), all ? all->c_str() : "none");
        return "";
    }

    std::string window_name(const std::string& id) {
        auto out = run_tool({xdotool_, "getwindowname", id}, env_);
        return out ? out->substr(0, out->find('\n')) : "";
    }

    // The name of window `id` once it is `want`, or after 10 s whatever it is then.
    std::string title_becomes(const std::string& id, const std::string& want) {
        auto until = Clock::now() + 10s;
        while (window_name(id) != want && Clock::now() < until) std::this_thread::sleep_for(50ms);
        return window_name(id);
    }

    void keys(const std::string& id, const std::vector<std::string>& names) {
        run_tool({xdotool_, "windowfocus", id}, env_);
        std::vector<std::string> args = {xdotool_, "key", "--delay", "50"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_TRUE(run_tool(args, env_)) << "xdotool key failed";
    }

    // The window's pixels as the X server holds them.
    std::optional<Image> capture(const std::string& id) {
        auto result = pctest::capture_window(display_, id);
        if (result) last_capture_ = *result;
        return result;
    }

    // Keeps the last capture as a PNG file for a look after a failure.
    std::string keep_last_capture() {
        std::string path = dir_ + "/window.png";
        std::vector<uint32_t> px(last_capture_.rgb.size() / 3);
        for (size_t i = 0; i < px.size(); ++i) {
            const uint8_t* c = &last_capture_.rgb[i * 3];
            px[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
        }
        if (px.empty() || !host::write_png(path, px.data(), last_capture_.width, last_capture_.height)) {
            return "no capture";
        }
        return path;
    }

    // Pixels of the window's picture area that differ from the 1:1 picture `ref` enlarged
    // as the window enlarges it (the scaler itself is tested on its own). The cell at
    // (skip_col, skip_row) of a text screen (0-based; the blinking cursor) is left out.
    static int mismatches(const Image& win, const Image& ref, int skip_col, int skip_row) {
        host::PictureRect r = host::picture_rect(ref.width, ref.height, win.width, win.height);
        if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0) return ref.width * ref.height;
        std::vector<uint32_t> src(static_cast<size_t>(ref.width) * static_cast<size_t>(ref.height));
        for (size_t i = 0; i < src.size(); ++i) {
            const uint8_t* c = &ref.rgb[i * 3];
            src[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
        }
        std::vector<uint32_t> shown(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        host::PictureScaler scaler;
        scaler.configure(ref.width, ref.height, r.w, r.h);
        scaler.scale_rows(src.data(), shown.data(), r.w * 4, 0, r.h);
        int skip_x0 = -1, skip_x1 = -1, skip_y0 = -1, skip_y1 = -1;
        if (skip_col >= 0) {
            // The cell and one window pixel around it, where its edges are mixed.
            skip_x0 = skip_col * 8 * r.w / ref.width - 1;
            skip_x1 = (skip_col + 1) * 8 * r.w / ref.width + 1;
            skip_y0 = skip_row * 16 * r.h / ref.height - 1;
            skip_y1 = (skip_row + 1) * 16 * r.h / ref.height + 1;
        }
        int wrong = 0;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                if (x >= skip_x0 && x <= skip_x1 && y >= skip_y0 && y <= skip_y1) continue;
                const uint8_t* a = win.at(r.x + x, r.y + y);
                const uint32_t b = shown[static_cast<size_t>(y) * static_cast<size_t>(r.w) + static_cast<size_t>(x)];
                const uint8_t want[3] = {static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
                                         static_cast<uint8_t>(b)};
                if (!pctest::pixels_near(a, want, 6)) ++wrong;
            }
        }
        return wrong;
    }

    // Waits until the window shows `ref`; fails with the last count of wrong pixels.
    void expect_shows(const std::string& id, const std::string& ref_path, int skip_col = -1,
                      int skip_row = -1, std::chrono::seconds limit = 60s) {
        auto ref = read_png_file(ref_path);
        ASSERT_TRUE(ref) << "no reference picture " << ref_path;
        int wrong = -1;
        auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            auto win = capture(id);
            if (win) {
                wrong = mismatches(*win, *ref, skip_col, skip_row);
                if (wrong == 0) return;
            }
            std::this_thread::sleep_for(200ms);
        }
        ADD_FAILURE() << "the window never showed " << ref_path << " (last capture: " << wrong
                      << " pixels differ; kept as " << keep_last_capture() << ")";
    }

    // pcrun's screenshots of a scripted run without a display.
    void reference(const std::string& keys, const std::string& program,
                   const std::vector<std::string>& args = {}) {
        pctest::RunResult r = pctest::run_pcrun({"--keys", keys}, program, args, dir_, false);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    }

    // kalderon in the window through pcrun: F3's picture (dir_/picture.png from reference()),
    // whose completion rings the bell, then Esc ends it.
    void ring_kalderons_bell() {
        start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "60", "--",
               pctest::bin_dir() + "/kalderon"});
        std::string id = find_window();
        ASSERT_FALSE(id.empty()) << child_stderr();
        keys(id, {"F3"});
        expect_shows(id, dir_ + "/picture.png");
        std::this_thread::sleep_for(500ms);  // the bell has rung
        keys(id, {"Escape"});
        EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
        child_ = -1;
    }

    static std::string xvfb_, xdotool_, display_;
    static std::unique_ptr<pctest::VirtualDisplay> x_;
    std::string dir_;
    std::vector<std::string> env_;
    pid_t child_ = -1;
    Image last_capture_;
};

std::string WindowOnX::xvfb_, WindowOnX::xdotool_, WindowOnX::display_;
std::unique_ptr<pctest::VirtualDisplay> WindowOnX::x_;

// kalderon's help screen, then F4's complete 640 x 480 picture, then the zoom box of PageUp,
// also in a smaller window, and Esc ends it.
TEST_F(WindowOnX, KalderonHelpPictureAndZoomBox) {
    reference("shot:help.png shot:help.json F4 shot:picture.png PgUp shot:box.png Esc",
              "kalderon");
    pctest::Shot help = pctest::read_shot(dir_ + "/help.json");

    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "240", "--",
           pctest::bin_dir() + "/kalderon"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    expect_shows(id, dir_ + "/help.png", help.cursor_col - 1, help.cursor_row - 1);
    EXPECT_EQ(window_name(id), "kalderon \u2014 80 \u00d7 25 text");

    keys(id, {"F4"});
    expect_shows(id, dir_ + "/picture.png");
    EXPECT_EQ(window_name(id), "kalderon \u2014 640 \u00d7 480, 16 colours");
    keys(id, {"Prior"});
    expect_shows(id, dir_ + "/box.png");
    // A smaller window: the picture in its largest 4:3 area, centred.
    ASSERT_TRUE(run_tool({xdotool_, "windowsize", id, "1000", "700"}, env_));
    expect_shows(id, dir_ + "/box.png");
    auto small = capture(id);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 1000);
    EXPECT_EQ(small->height, 700);
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;
}

// 640 x 480, 800 x 600 and 1024 x 768 pictures all fill the same 4:3 area of a 1280 x 960
// window: a higher resolution never gives a smaller picture.
TEST_F(WindowOnX, EveryModeFillsTheSameArea) {
    struct Mode {
        const char* script_key;
        const char* x_key;
        int width, height;
    } modes[] = {{"F4", "F4", 640, 480}, {"S-F2", "shift+F2", 800, 600}, {"C-F7", "ctrl+F7", 1024, 768}};
    std::string script;
    for (const Mode& m : modes) {
        script += std::string(m.script_key) + " shot:" + std::to_string(m.width) + ".png ";
    }
    reference(script + "Esc", "kalderon");
    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "240", "--",
           pctest::bin_dir() + "/kalderon"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.width);
        const std::string ref_path = dir_ + "/" + std::to_string(m.width) + ".png";
        auto ref = read_png_file(ref_path);
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->width, m.width);
        ASSERT_EQ(ref->height, m.height);
        keys(id, {m.x_key});
        expect_shows(id, ref_path);
        auto win = capture(id);
        ASSERT_TRUE(win);
        ASSERT_EQ(win->width, 1280);
        ASSERT_EQ(win->height, 960);
        // The picture's lit pixels where the reference's lie, scaled to the whole window.
        pctest::Box want = pctest::lit_box(*ref), got = pctest::lit_box(*win);
        EXPECT_NEAR(got.x, want.x * 1280 / m.width, 3);
        EXPECT_NEAR(got.y, want.y * 960 / m.height, 3);
        EXPECT_NEAR(got.width, want.width * 1280 / m.width, 3);
        EXPECT_NEAR(got.height, want.height * 960 / m.height, 3);
        EXPECT_EQ(window_name(id), "kalderon \u2014 " + std::to_string(m.width) + " \u00d7 " +
                                       std::to_string(m.height) + ", 16 colours");
    }
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;
}

// lektor's first page; F12 writes the screen as a PNG into the current folder without the
// program seeing the key.
TEST_F(WindowOnX, LektorFirstPageAndF12Screenshot) {
    std::string topic = pctest::bin_dir() + "/text01.tp";
    if (!executable(pctest::bin_dir() + "/lektor") || access(topic.c_str(), R_OK) != 0) {
        FAIL() << "the topic file text01.tp is missing from the build";
    }
    reference("shot:page.png Esc", "lektor", {topic});

    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "120", "--",
           pctest::bin_dir() + "/lektor", topic});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    expect_shows(id, dir_ + "/page.png");

    keys(id, {"F12"});
    std::string shot = dir_ + "/lektor-001.png";
    auto until = Clock::now() + 10s;
    while (access(shot.c_str(), R_OK) != 0 && Clock::now() < until) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(200ms);  // the file is complete
    auto written = read_png_file(shot);
    auto ref = read_png_file(dir_ + "/page.png");
    ASSERT_TRUE(written) << "F12 wrote no readable " << shot;
    ASSERT_TRUE(ref);
    EXPECT_EQ(written->width, 640);
    EXPECT_EQ(written->height, 400);
    EXPECT_TRUE(written->rgb == ref->rgb) << "F12's screenshot differs from pcrun's";
    // Where it went: in the title for a moment, and on standard error with its folder.
    EXPECT_EQ(window_name(id), "lektor \u2014 screenshot written to lektor-001.png");
    expect_shows(id, dir_ + "/page.png");

    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    EXPECT_NE(child_stderr().find("screenshot written to " + dir_ + "/lektor-001.png"),
              std::string::npos) << child_stderr();
    child_ = -1;
}

// tutormenu started directly shows its own window and runs lektor in the folder of the topic
// files: F12 meanwhile still writes into the folder the menu was started from.
TEST_F(WindowOnX, F12WhileTheMenuRunsLektorWritesIntoTheStartFolder) {
    reference("Enter shot:lektor.png Esc Esc", "tutormenu");
    start({pctest::bin_dir() + "/tutormenu"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    keys(id, {"Return"});
    expect_shows(id, dir_ + "/lektor.png");

    keys(id, {"F12"});
    const std::string shot = dir_ + "/tutormenu-001.png";
    auto until = Clock::now() + 10s;
    while (access(shot.c_str(), R_OK) != 0 && Clock::now() < until) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(200ms);  // the file is complete
    auto written = read_png_file(shot);
    ASSERT_TRUE(written) << "F12 wrote no readable " << shot << "\n" << child_stderr();
    auto ref = read_png_file(dir_ + "/lektor.png");
    ASSERT_TRUE(ref);
    EXPECT_TRUE(written->rgb == ref->rgb) << "F12's screenshot differs from pcrun's";

    keys(id, {"Escape"});
    std::this_thread::sleep_for(300ms);
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    EXPECT_NE(child_stderr().find("screenshot written to " + shot), std::string::npos)
        << child_stderr();
    child_ = -1;
}

// A key already down when the window appears (the Enter that started the program from a
// shell, a held Esc) is not a press: kalderon stays on its help screen, and the key counts
// from its next press.
TEST_F(WindowOnX, KeyHeldWhileTheProgramStartsDoesNothing) {
    reference("shot:help.png shot:help.json Esc", "kalderon");
    pctest::Shot help = pctest::read_shot(dir_ + "/help.json");
    for (const char* held : {"Return", "Escape"}) {
        SCOPED_TRACE(held);
        ASSERT_TRUE(run_tool({xdotool_, "keydown", held}, env_));
        start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "60", "--",
               pctest::bin_dir() + "/kalderon"});
        std::string id = find_window();
        if (id.empty()) run_tool({xdotool_, "keyup", held}, env_);
        ASSERT_FALSE(id.empty()) << child_stderr();
        run_tool({xdotool_, "windowfocus", id}, env_);
        std::this_thread::sleep_for(1500ms);  // long enough for the key to repeat
        ASSERT_TRUE(run_tool({xdotool_, "keyup", held}, env_));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(wait_exit(child_, 0ms), -1) << "the held key ended the program";
        expect_shows(id, dir_ + "/help.png", help.cursor_col - 1, help.cursor_row - 1, 5s);
        keys(id, {"Escape"});  // a new press counts
        EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
        child_ = -1;
    }
}

// Asks the window to close, as a window manager's close button does.
void close_window(const std::string& display, const std::string& id) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = static_cast<Window>(std::stoul(id));
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
}

// Closing the window ends the programs at once, whether pcrun or the program itself owns it,
// with exit code 0 every time (the window's last X messages may reach the server after it is
// gone: closed several times, so that such a late error shows).
TEST_F(WindowOnX, ClosingTheWindowEndsTheProgram) {
    std::string topic = pctest::bin_dir() + "/text01.tp";
    if (access(topic.c_str(), R_OK) != 0) FAIL() << "the topic file text01.tp is missing from the build";
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"pcrun", {pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "60", "--",
                   pctest::bin_dir() + "/lektor", topic}},
        {"lektor alone", {pctest::bin_dir() + "/lektor", topic}},
    };
    env_.push_back("PC_DISPLAY=window");
    for (int round = 1; round <= 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            start(c.args);
            std::string id = find_window();
            ASSERT_FALSE(id.empty()) << child_stderr();
            std::this_thread::sleep_for(300ms);  // the program is waiting for a key
            close_window(display_, id);
            EXPECT_EQ(wait_exit(child_, 5s), 0) << child_stderr();
            child_ = -1;
        }
    }
}

// A program stuck while it holds the machine's lock (or stopped then, under pcrun) never
// freezes the window: its close button still ends the machine, the stuck program the hard way.
TEST_F(WindowOnX, ClosingEndsAMachineWhoseProgramHoldsTheLock) {
    if (!executable(pctest::bin_dir() + "/pctestprog")) FAIL() << "pctestprog is missing from the build";
    const std::string prog = pctest::bin_dir() + "/pctestprog";
    const std::string pidfile = dir_ + "/pid";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool stop;  // the program is stopped (SIGSTOP) while it holds the lock
    } cases[] = {
        {"pcrun, stuck", {pctest::bin_dir() + "/pcrun", "--display", "window", "--", prog, "write:hi", "spin-locked"}, false},
        {"pcrun, stopped",
         {pctest::bin_dir() + "/pcrun", "--display", "window", "--", prog, "pidfile:" + pidfile, "write:hi", "spin-locked"}, true},
        {"the program alone, stuck", {prog, "write:hi", "spin-locked"}, false},
    };
    env_.push_back("PC_DISPLAY=window");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(pidfile);
        start(c.args);
        std::string id = find_window();
        ASSERT_FALSE(id.empty()) << child_stderr();
        std::this_thread::sleep_for(500ms);  // the program holds the lock by now
        if (c.stop) {
            const int pid = std::atoi(pctest::read_file(pidfile).c_str());
            ASSERT_GT(pid, 0);
            kill(pid, SIGSTOP);
            std::this_thread::sleep_for(200ms);
        }
        keys(id, {"a"});  // a key waits for the lock without holding the window up
        close_window(display_, id);
        EXPECT_EQ(wait_exit(child_, 10s), 0) << child_stderr();
        child_ = -1;
    }
}

// A program that fails at once (from a desktop menu nobody reads its standard error) keeps
// its window, the last screen and the reason in the title, until a key or the close button;
// under pcrun, which scripts and tests use, it closes as it ends.
TEST_F(WindowOnX, AFailedProgramKeepsItsWindowUntilAKeyOrTheCloseButton) {
    env_.push_back("PC_DISPLAY=window");
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "a key" : "the close button");
        start({pctest::bin_dir() + "/lektor", "nothere.txt"});
        std::string id = find_window();
        ASSERT_FALSE(id.empty()) << child_stderr();
        EXPECT_EQ(wait_exit(child_, 1500ms), -1) << "the window closed at once: " << child_stderr();
        EXPECT_EQ(window_name(id), "lektor \u2014 run-time error 2: file not found: nothere.txt (a key closes the window)");
        if (by_key) keys(id, {"space"});
        else close_window(display_, id);
        EXPECT_EQ(wait_exit(child_, 5s), 2) << child_stderr();
        child_ = -1;
        EXPECT_NE(child_stderr().find("lektor: run-time error 2: file not found: nothere.txt\n"), std::string::npos)
            << child_stderr();
    }
    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--", pctest::bin_dir() + "/lektor", "nothere.txt"});
    EXPECT_EQ(wait_exit(child_, 10s), 2) << child_stderr();
    child_ = -1;
}

// The beep after a complete picture: a short square wave through SDL audio, here written by
// SDL's file output instead of a sound device.
TEST_F(WindowOnX, BellSoundsASquareWave) {
    std::string raw = dir_ + "/audio.raw";
    env_.push_back("SDL_AUDIODRIVER=disk");
    env_.push_back("SDL_DISKAUDIOFILE=" + raw);
    reference("F3 shot:picture.png Esc", "kalderon");
    ASSERT_NO_FATAL_FAILURE(ring_kalderons_bell());

    std::string audio = pctest::read_file(raw);
    std::vector<int16_t> samples(audio.size() / 2);
    std::memcpy(samples.data(), audio.data(), samples.size() * 2);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    ASSERT_LT(first, samples.size()) << "no sound at all";
    size_t loud = 0, flips = 0;
    for (size_t i = first; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        EXPECT_EQ(std::abs(samples[i]), std::abs(samples[first])) << "not a square wave";
        ++loud;
        if (i > first && samples[i - 1] != 0 && samples[i] != samples[i - 1]) ++flips;
    }
    // 150 ms of a tone near 900 Hz, whatever the rate the output took.
    double hz = static_cast<double>(flips) / 2.0 / 0.150;
    EXPECT_NEAR(hz, 896, 60) << flips << " changes of sign in " << loud << " samples";
}


// Without a sound device the bell is silent and so is standard error; asked for with
// PC_VERBOSE, one line says why.
TEST_F(WindowOnX, NoSoundDeviceNoMessages) {
    for (std::string& e : env_) {
        if (e.rfind("SDL_AUDIODRIVER=", 0) == 0) e = "SDL_AUDIODRIVER=alsa";  // no card here
    }
    reference("F3 shot:picture.png Esc", "kalderon");
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        if (verbose) env_.push_back("PC_VERBOSE=1");
        ASSERT_NO_FATAL_FAILURE(ring_kalderons_bell());
        const std::string err = child_stderr();
        EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
        size_t lines = 0;
        for (char c : err) lines += c == '\n';
        if (verbose) {
            EXPECT_LE(lines, 1u) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// Characters typed on the user's keyboard, a Polish letter among them, reach meshview's
// prompt as their code-page bytes and are echoed there.
TEST_F(WindowOnX, TypedTextReachesTheProgram) {
    if (!executable(pctest::bin_dir() + "/meshview")) FAIL() << "meshview is missing from the build";
    reference("shot:prompt.png \"a\xC5\x82z\" shot:typed.png shot:typed.json Bksp Bksp Bksp Enter",
              "meshview");
    pctest::Shot typed = pctest::read_shot(dir_ + "/typed.json");
    ASSERT_EQ(typed.row_utf8(9).substr(0, 5), "?a\xC5\x82z");
    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "60", "--",
           pctest::bin_dir() + "/meshview"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    expect_shows(id, dir_ + "/prompt.png", typed.cursor_col - 4, typed.cursor_row - 1);  // the prompt is up
    run_tool({xdotool_, "windowfocus", id}, env_);
    ASSERT_TRUE(run_tool({xdotool_, "type", "--delay", "80", "a\xC5\x82z"}, env_));
    expect_shows(id, dir_ + "/typed.png", typed.cursor_col - 1, typed.cursor_row - 1);
    keys(id, {"BackSpace", "BackSpace", "BackSpace", "Return"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;
}

// Ctrl-Alt-F5 records the window's pictures into "<program>-001.gif" in the current folder
// until it is pressed again, the title saying so meanwhile (the X server keeps Ctrl-Alt-F5
// for itself: Ctrl-Shift-F5 is the same key for the window); pcrun --record with the window
// records the whole run on the real clock. Both hold the pictures pcrun's shots show.
TEST_F(WindowOnX, RecordingKeyAndPcrunRecordWriteGifs) {
    std::string topic = pctest::bin_dir() + "/text01.tp";
    if (!executable(pctest::bin_dir() + "/lektor") || access(topic.c_str(), R_OK) != 0) {
        FAIL() << "the topic file text01.tp is missing from the build";
    }
    reference("shot:page.png Down shot:down.png Esc", "lektor", {topic});
    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "120", "--record",
           dir_ + "/run.gif", "--", pctest::bin_dir() + "/lektor", topic});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    expect_shows(id, dir_ + "/page.png");
    keys(id, {"ctrl+shift+F5"});
    const std::string lektor_title = "lektor \u2014 80 \u00d7 25 text";
    EXPECT_EQ(title_becomes(id, lektor_title + " (recording)"), lektor_title + " (recording)");
    std::this_thread::sleep_for(300ms);
    keys(id, {"Down"});
    expect_shows(id, dir_ + "/down.png");
    std::this_thread::sleep_for(300ms);
    keys(id, {"ctrl+shift+F5"});
    // Where it went: in the title for a moment, and on standard error with its folder.
    const std::string written = "lektor \u2014 recording written to lektor-001.gif";
    EXPECT_EQ(title_becomes(id, written), written);
    EXPECT_EQ(title_becomes(id, lektor_title), lektor_title);
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    EXPECT_NE(child_stderr().find("lektor: recording written to " + dir_ + "/lektor-001.gif"),
              std::string::npos) << child_stderr();
    child_ = -1;

    const auto page = read_png_file(dir_ + "/page.png");
    const auto down = read_png_file(dir_ + "/down.png");
    ASSERT_TRUE(page && down);
    auto same = [](const rectest::GifFrame& f, const Image& ref) {
        if (f.screen_width != ref.width) return false;
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x) {
                const uint8_t* c = ref.at(x, y);
                if (f.rgb(x, y) != ((uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2])) return false;
            }
        return true;
    };
    const rectest::GifFile key = rectest::read_gif(dir_ + "/lektor-001.gif");
    ASSERT_TRUE(key.ok) << key.error;
    ASSERT_GE(key.frames.size(), 2u);
    EXPECT_TRUE(same(key.frames.front(), *page));
    EXPECT_TRUE(same(key.frames.back(), *down));
    EXPECT_GE(key.total_delay_cs(), 60);  // the two pauses of 0.3 s at least

    const rectest::GifFile run = rectest::read_gif(dir_ + "/run.gif");
    ASSERT_TRUE(run.ok) << run.error;
    bool saw_page = false, saw_down = false;
    for (const auto& f : run.frames) {
        saw_page = saw_page || same(f, *page);
        saw_down = saw_down || same(f, *down);
    }
    EXPECT_TRUE(saw_page && saw_down) << run.frames.size() << " frames";
}

// The clipboard as a program that reads it sees it (xclip); nullopt when nobody holds it.
std::optional<std::string> clipboard(const std::vector<std::string>& env) {
    const std::string xclip = find_tool("xclip");
    if (xclip.empty()) return std::nullopt;
    return run_tool({xclip, "-o", "-selection", "clipboard"}, env);
}

// What a copy of the text screen gives for a screenshot: its 25 rows as the screen shows
// them, each ended by a line feed.
std::string screen_text_of(const pctest::Shot& shot) {
    std::string out;
    for (int row = 1; row <= 25; ++row) out += shot.shown_row(row) + "\n";
    return out;
}

// Ctrl-Shift-C and Ctrl-Insert put the text screen on the clipboard, the menu's Polish
// letters and frame included, and say so in the title; neither reaches the program. In a
// graphics mode the title says there is no text.
// A screenshot or recording that cannot be written where the program was started (that folder
// removed meanwhile) is told in the title, where someone who started it from the desktop
// menu sees it, and the window does not claim to record.
TEST_F(WindowOnX, AScreenshotOrRecordingThatCannotBeWrittenIsToldInTheTitle) {
    const std::string gone = dir_ + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    child_ = pctest::start_child({.argv = {pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "60",
                                           "--", pctest::bin_dir() + "/lektor", pctest::bin_dir() + "/text01.tp"},
                                  .workdir = gone,
                                  .stderr_path = dir_ + "/stderr",
                                  .env = env_,
                                  .unset = {"WAYLAND_DISPLAY"},
                                  .own_group = true});
    ASSERT_GT(child_, 0);
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    keys(id, {"F12"});
    const std::string no_shot = "lektor \u2014 no screenshot could be written";
    EXPECT_EQ(title_becomes(id, no_shot), no_shot);
    keys(id, {"ctrl+shift+F5"});
    const std::string no_recording = "lektor \u2014 no recording could be written";
    EXPECT_EQ(title_becomes(id, no_recording), no_recording);
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;
    EXPECT_NE(child_stderr().find("lektor: cannot record: " + gone + "/lektor-001.gif"), std::string::npos)
        << child_stderr();
}

TEST_F(WindowOnX, CopyKeysPutTheTextScreenOnTheClipboard) {
    if (find_tool("xclip").empty()) GTEST_SKIP() << "needs xclip (package xclip)";
    reference("shot:menu.png shot:menu.json Down shot:down.png shot:down.json Esc", "tutormenu");
    const std::string menu = screen_text_of(pctest::read_shot(dir_ + "/menu.json"));
    const std::string down = screen_text_of(pctest::read_shot(dir_ + "/down.json"));
    ASSERT_NE(menu.find("Podstawy programowania w Turbo Pascalu"), std::string::npos) << menu;
    ASSERT_NE(menu.find("\u2554\u2550"), std::string::npos) << menu;

    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "120", "--",
           pctest::bin_dir() + "/tutormenu"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    expect_shows(id, dir_ + "/menu.png");
    const std::string copied = "tutormenu \u2014 the text screen was copied to the clipboard";
    keys(id, {"ctrl+shift+c"});
    EXPECT_EQ(title_becomes(id, copied), copied);
    EXPECT_EQ(clipboard(env_).value_or("(nobody holds the clipboard)"), menu);
    expect_shows(id, dir_ + "/menu.png");  // the program saw nothing of it

    keys(id, {"Down"});
    expect_shows(id, dir_ + "/down.png");
    ASSERT_TRUE(run_tool({find_tool("xclip"), "-selection", "clipboard", "/dev/null"}, env_));
    keys(id, {"ctrl+Insert"});
    auto until = Clock::now() + 10s;
    while (clipboard(env_).value_or("") != down && Clock::now() < until) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(clipboard(env_).value_or("(nobody holds the clipboard)"), down);
    EXPECT_EQ(title_becomes(id, copied), copied);
    expect_shows(id, dir_ + "/down.png");
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;

    start({pctest::bin_dir() + "/pcrun", "--display", "window", "--timeout", "120", "--",
           pctest::bin_dir() + "/kalderon"});
    id = find_window();
    ASSERT_FALSE(id.empty()) << child_stderr();
    const std::string vga = "kalderon \u2014 640 \u00d7 480, 16 colours";
    keys(id, {"F4"});
    EXPECT_EQ(title_becomes(id, vga), vga);
    keys(id, {"ctrl+shift+c"});
    const std::string no_text = "kalderon \u2014 no text to copy: a graphics mode shows a picture";
    EXPECT_EQ(title_becomes(id, no_text), no_text);
    keys(id, {"Escape"});
    EXPECT_EQ(wait_exit(child_, 20s), 0) << child_stderr();
    child_ = -1;
}

}  // namespace
