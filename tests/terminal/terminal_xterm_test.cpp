// The programs in terminals that show pixels, on a virtual X server: xterm as a VT340 and
// mlterm (sixel images), kitty (its graphics protocol); keys as real X key events, the
// window's pixels read back and compared with pcrun's PNG of the same screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/xterm_display.h"

namespace {

using namespace std::chrono_literals;
using pctest::Box;
using pctest::Image;
using pctest::lit_box;
using termtest::PixelTerminal;
using termtest::XtermDisplay;

// Pixels of `ref` that the window at (left, top) shows otherwise; the sixel colours are in
// per cent, so a channel may be a step of rounding off.
int mismatches(const Image& win, const Image& ref, int left, int top) {
    if (left < 0 || top < 0 || left + ref.width > win.width || top + ref.height > win.height) {
        return ref.width * ref.height;
    }
    int wrong = 0;
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            if (!pctest::pixels_near(win.at(left + x, top + y), ref.at(x, y), 3)) ++wrong;
        }
    }
    return wrong;
}

class TerminalInXterm : public testing::Test {
protected:
    void SetUp() override {
        if (!XtermDisplay::available()) GTEST_SKIP() << "needs Xvfb, xterm and xdotool";
        for (const char* p : {"pcrun", "kalderon", "meshview"}) {
            if (access((pctest::bin_dir() + "/" + p).c_str(), X_OK) != 0) FAIL() << p << " is missing from the build";
        }
        dir_ = pctest::make_temp_dir();
        x_ = std::make_unique<XtermDisplay>();
        if (x_->display().empty()) GTEST_SKIP() << "Xvfb did not start";
    }
    // Waits until `done` holds for a capture of the window.
    bool wait_for(const std::function<bool(const Image&)>& done, std::chrono::seconds limit = 30s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            auto img = x_->capture();
            if (img && done(*img)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    std::string dir_;
    std::unique_ptr<XtermDisplay> x_;
};

// F4's picture, the Tab text and the zoom box of PageUp, each pixel for pixel as pcrun's PNG
// has it, then the help screen again in text cells, at 1:1 (PC_SCALE=integer) in a window of
// 720 x 520 pixels (120 x 40 cells of 6 x 13).
TEST_F(TerminalInXterm, KalderonPicturesPixelForPixel) {
    auto ref = pctest::run_pcrun({"--keys", "F4 shot:" + dir_ + "/f4.png Tab shot:" + dir_ +
                                             "/tab.png Tab PgUp shot:" + dir_ + "/box.png Esc"},
                                 "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    auto f4 = pctest::read_png_file(dir_ + "/f4.png");
    auto box = pctest::read_png_file(dir_ + "/box.png");
    auto tab = pctest::read_png_file(dir_ + "/tab.png");
    ASSERT_TRUE(f4 && box && tab);

    ASSERT_TRUE(x_->start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--", pctest::bin_dir() + "/kalderon"},
                          dir_, 120, 40, {"PC_SCALE=integer"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(x_->keys({"F4"}));
    // The picture's box: 640 x 480 at whole cells, and then every pixel.
    Box at;
    int wrong = -1;
    bool shown = wait_for([&](const Image& img) {
        at = lit_box(img);
        if (at.width != 640 || at.height != 480) return false;
        wrong = mismatches(img, *f4, at.x, at.y);
        return wrong == 0;
    });
    ASSERT_TRUE(shown) << "picture at " << at.x << "," << at.y << " of " << at.width << " x " << at.height
                       << "; " << wrong << " pixels differ";
    ASSERT_TRUE(x_->keys({"Tab"}));
    EXPECT_TRUE(wait_for([&](const Image& img) { return (wrong = mismatches(img, *tab, at.x, at.y)) == 0; }))
        << "Tab text: " << wrong << " pixels differ";
    ASSERT_TRUE(x_->keys({"Tab", "Prior"}));
    EXPECT_TRUE(wait_for([&](const Image& img) { return (wrong = mismatches(img, *box, at.x, at.y)) == 0; }))
        << "zoom box: " << wrong << " pixels differ";
    // Insert: the help screen in text cells, the picture gone from the window (no pixel of
    // its green, which xterm's own colours do not have) and text there.
    ASSERT_TRUE(x_->keys({"Insert"}));
    int green = -1, text = -1;
    EXPECT_TRUE(wait_for([&](const Image& img) {
        green = text = 0;
        static constexpr uint8_t kGreen[3] = {0x00, 0xAA, 0x00};
        for (size_t i = 0; i < img.rgb.size(); i += 3) {
            const uint8_t* p = &img.rgb[i];
            green += pctest::pixels_near(p, kGreen, 3);
            text += p[0] > 100 && p[1] > 100 && p[2] > 100;
        }
        return green == 0 && text > 1000;
    })) << green << " pixels of the picture's green left, " << text << " of text";
    ASSERT_TRUE(x_->keys({"Escape"}));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!x_->ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(x_->ended()) << "kalderon did not end";
}

// A terminal larger than the biggest sixel image it takes (xterm: 1000 x 1000 pixels) still
// shows the picture, as large as the terminal takes it, in the middle: at 220 x 80 cells
// (1320 x 1040 pixels) F4's picture at 1:1 (twice would be 1280 x 960), pixel for pixel.
TEST_F(TerminalInXterm, PictureFitsTheLargestImageTheTerminalTakes) {
    auto ref = pctest::run_pcrun({"--keys", "F4 shot:" + dir_ + "/f4.png Esc"}, "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    auto f4 = pctest::read_png_file(dir_ + "/f4.png");
    ASSERT_TRUE(f4);
    ASSERT_TRUE(x_->start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--", pctest::bin_dir() + "/kalderon"},
                          dir_, 220, 80, {"PC_SCALE=integer"}, PixelTerminal::xterm, "",
                          {"-xrm", "XTerm*maxGraphicSize: 1000x1000"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(x_->keys({"F4"}));
    Box at;
    int wrong = -1, window_width = 0;
    bool shown = wait_for([&](const Image& img) {
        at = lit_box(img);
        window_width = img.width;
        if (at.width != 640 || at.height != 480) return false;
        wrong = mismatches(img, *f4, at.x, at.y);
        return wrong == 0;
    });
    ASSERT_TRUE(shown) << "picture at " << at.x << "," << at.y << " of " << at.width << " x " << at.height
                       << "; " << wrong << " pixels differ";
    EXPECT_NEAR(at.x + at.width / 2, window_width / 2, 8) << "the picture is not in the middle";
    ASSERT_TRUE(x_->keys({"Escape"}));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!x_->ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(x_->ended()) << "kalderon did not end";
}

// meshview's turning torus: red lines on black in the picture's place, as many red pixels as
// pcrun's frame has, give or take the turn.
TEST_F(TerminalInXterm, MeshviewFrameInPixels) {
    std::filesystem::copy_file(pctest::bin_dir() + "/torus.asc", dir_ + "/torus.asc");
    auto ref = pctest::run_pcrun({"--keys", "\"torus.asc\" Enter frame:3 shot:" + dir_ + "/frame.png frame:1 Space"},
                                 "meshview", {}, dir_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    auto frame = pctest::read_png_file(dir_ + "/frame.png");
    ASSERT_TRUE(frame);
    auto red_pixels = [](const Image& img) {
        int n = 0;
        for (size_t i = 0; i < img.rgb.size(); i += 3) n += img.rgb[i] > 150 && img.rgb[i + 1] < 30 && img.rgb[i + 2] < 30;
        return n;
    };
    const int want = red_pixels(*frame);
    ASSERT_GT(want, 1000);

    ASSERT_TRUE(x_->start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--",
                           pctest::bin_dir() + "/meshview", "torus.asc"},
                          dir_, 120, 40));
    int got = 0;
    EXPECT_TRUE(wait_for([&](const Image& img) {
        got = red_pixels(img);
        return got > want * 7 / 10 && got < want * 13 / 10;
    })) << got << " red pixels where pcrun's frame has " << want;
    ASSERT_TRUE(x_->keys({"space"}));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!x_->ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(x_->ended()) << "meshview did not end";
}

// Every mode fills the same 4:3 area, and nothing of a larger picture stays around a smaller
// one: kalderon in xterm and mlterm (and kitty, which shows pictures by its own protocol), F4 (640 x 480), Ctrl-F7 (1024 x 768), F3 (320 x 200),
// F1 (320 x 200); with PC_SCALE=integer, F4 at 1:1 after Ctrl-F7's larger picture.
class ModesInPixelTerminals : public testing::TestWithParam<PixelTerminal> {};

TEST_P(ModesInPixelTerminals, EveryModeFillsOneAreaAndLeavesNothingBehind) {
    const PixelTerminal terminal = GetParam();
    if (!XtermDisplay::available(terminal)) GTEST_SKIP() << "needs Xvfb, xdotool and " << termtest::name_of(terminal);
    for (const char* p : {"pcrun", "kalderon"}) {
        if (access((pctest::bin_dir() + "/" + p).c_str(), X_OK) != 0) FAIL() << p << " is missing from the build";
    }
    const std::string dir = pctest::make_temp_dir();
    auto near = [](const Box& a, const Box& b, int dx, int dy) {
        return std::abs(a.x - b.x) <= dx && std::abs(a.y - b.y) <= dy && std::abs(a.width - b.width) <= dx &&
               std::abs(a.height - b.height) <= dy;
    };
    for (const char* scale : {"sharp", "integer"}) {
        SCOPED_TRACE(scale);
        XtermDisplay x;
        if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
        ASSERT_TRUE(x.start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--", pctest::bin_dir() + "/kalderon"},
                            dir, 120, 40, {std::string("PC_SCALE=") + scale}, terminal));
        // A picture that is finished (the same in two captures), has the box `done` wants and
        // differs from `before` in more than a few pixels, so that it is the new one.
        Box box;
        std::optional<Image> last;
        auto picture = [&](const std::optional<Image>& before, const std::function<bool(const Box&)>& done) {
            const auto until = std::chrono::steady_clock::now() + 40s;
            while (std::chrono::steady_clock::now() < until) {
                std::optional<Image> previous = last;
                last = x.capture();
                if (last && previous && previous->rgb == last->rgb) {
                    box = lit_box(*last);
                    if (done(box) && (!before || before->width != last->width ||
                                      mismatches(*last, *before, 0, 0) > 2000)) {
                        return true;
                    }
                }
                std::this_thread::sleep_for(200ms);
            }
            return false;
        };
        auto describe = [&] {
            std::ostringstream o;
            o << "picture at " << box.x << "," << box.y << " of " << box.width << " x " << box.height;
            return o.str();
        };
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(x.keys({"F4"}));
        ASSERT_TRUE(picture(std::nullopt, [](const Box& b) { return b.width >= 600 && b.height >= 450; })) << describe();
        const Box f4 = box;
        std::optional<Image> shown = last;
        // The window's own size in cells, as a bound of one cell.
        const int cw = last->width / 120, ch = last->height / 40;
        ASSERT_TRUE(x.keys({"ctrl+F7"}));
        if (std::string(scale) == "sharp") {
            EXPECT_TRUE(picture(shown, [&](const Box& b) { return near(b, f4, cw, ch); }))
                << "1024 x 768: " << describe() << ", F4's at " << f4.x << "," << f4.y << " of " << f4.width << " x " << f4.height;
            for (const char* key : {"F3", "F1"}) {
                shown = last;
                ASSERT_TRUE(x.keys({key}));
                EXPECT_TRUE(picture(shown, [&](const Box& b) { return near(b, f4, cw, ch); }))
                    << key << ": " << describe() << ", F4's at " << f4.x << "," << f4.y << " of " << f4.width << " x "
                    << f4.height;
            }
        } else {
            EXPECT_EQ(f4.width, 640);
            EXPECT_EQ(f4.height, 480);
            ASSERT_TRUE(picture(shown, [&](const Box& b) { return b.width > 660 && b.height > 490; })) << describe();
            shown = last;
            ASSERT_TRUE(x.keys({"F4"}));
            EXPECT_TRUE(picture(shown, [&](const Box& b) { return near(b, f4, 0, 0); }))
                << "F4 after the larger picture: " << describe() << " where F4's was " << f4.width << " x " << f4.height;
        }
        // A smaller terminal: the picture in its new place, nothing of the larger one around it
        // (sixel pictures leave the last row free).
        shown = last;
        ASSERT_TRUE(x.resize(90, 30, cw, ch));
        const int rows = terminal == PixelTerminal::kitty ? 30 : 29;
        EXPECT_TRUE(picture(shown, [&](const Box& b) {
            return b.width <= 90 * cw && b.height <= rows * ch && b.width >= std::min(80 * cw, 640);
        })) << "at 90 x 30 cells: " << describe();
        ASSERT_TRUE(x.keys({"Escape"}));
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!x.ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(x.ended()) << "kalderon did not end";
    }
}

INSTANTIATE_TEST_SUITE_P(, ModesInPixelTerminals, testing::Values(PixelTerminal::xterm, PixelTerminal::mlterm, PixelTerminal::kitty),
                         [](const testing::TestParamInfo<PixelTerminal>& i) { return std::string(termtest::name_of(i.param)); });

// Started in a sixel terminal with a graphical display at hand, a program opens its window
// and says in one line how to show it in the terminal instead.
TEST_F(TerminalInXterm, WindowChosenOverAPixelTerminalSaysHowToStayHere) {
    const std::string err = dir_ + "/err.txt";
    ASSERT_TRUE(x_->start({"sh", "-c", "exec \"$0\" 2>\"$1\"", pctest::bin_dir() + "/kalderon", err}, dir_, 120, 40));
    const std::string want = "kalderon: showing the machine in a window; PC_DISPLAY=terminal shows it here\n";
    std::string got;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (got != want && std::chrono::steady_clock::now() < until) {
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(got, want);
}

// kitty shows meshview's torus and logs nothing the front end sent it as an error.
TEST(KittyTerminal, PicturesShownAndNothingItDoesNotUnderstand) {
    if (!XtermDisplay::available(PixelTerminal::kitty)) GTEST_SKIP() << "needs Xvfb, xdotool and kitty";
    for (const char* p : {"pcrun", "meshview"}) {
        if (access((pctest::bin_dir() + "/" + p).c_str(), X_OK) != 0) FAIL() << p << " is missing from the build";
    }
    const std::string dir = pctest::make_temp_dir();
    std::filesystem::copy_file(pctest::bin_dir() + "/torus.asc", dir + "/torus.asc");
    XtermDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    if (!x.start({pctest::bin_dir() + "/pcrun", "--display", "terminal", "--", pctest::bin_dir() + "/meshview", "torus.asc"},
                 dir, 120, 40, {}, PixelTerminal::kitty, dir + "/kitty.log")) {
        GTEST_SKIP() << "kitty did not open a window here (it needs OpenGL)";
    }
    int red = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (red < 1000 && std::chrono::steady_clock::now() < until) {
        if (auto img = x.capture()) {
            red = 0;
            for (size_t i = 0; i < img->rgb.size(); i += 3) red += img->rgb[i] > 150 && img->rgb[i + 1] < 30 && img->rgb[i + 2] < 30;
        }
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(red, 1000) << "no torus in kitty";
    ASSERT_TRUE(x.keys({"space"}));
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!x.ended() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(x.ended()) << "meshview did not end";
    std::ifstream log(dir + "/kitty.log");
    std::string line, errors;
    while (std::getline(log, line)) {
        if (line.find("ERROR") != std::string::npos) errors += line + "\n";
    }
    EXPECT_EQ(errors, "");
}

}  // namespace
