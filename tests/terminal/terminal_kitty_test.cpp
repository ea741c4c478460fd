// Pictures by the kitty graphics protocol, where no such terminal runs: what the front end
// writes into a tmux pane (which passes the protocol on to no one) is read back, its images
// decoded from base64 and zlib into pixels, and compared with pcrun's PNG of the same screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/pcrun_test.h"
#include "tests/support/png_image.h"
#include "tests/terminal/picture_stream.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using pctest::Image;
using termtest::PaneScreen;
using termtest::TmuxPane;

// The last whole image of the output.
std::optional<termtest::StreamPicture> last_image(const std::string& output) {
    auto all = termtest::kitty_pictures(output);
    if (all.empty()) return std::nullopt;
    return std::move(all.back());
}

TEST(KittyPictures, KalderonPicturesDecodeToPcrunsPixels) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) FAIL() << "kalderon is missing from the build";
    const std::string dir = pctest::make_temp_dir();
    auto ref = pctest::run_pcrun({"--keys", "F4 shot:" + dir + "/f4.png Tab shot:" + dir + "/tab.png Esc Esc"},
                                 "kalderon");
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;

    TmuxPane pane;
    ASSERT_TRUE(pane.start({pctest::bin_dir() + "/kalderon"}, dir,
                           {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PC_TERMINAL_GRAPHICS=kitty"}));
    ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("Version 2.1"); }));
    const std::string output = dir + "/output";
    pane.pipe_output(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    for (const char* step : {"F4", "Tab"}) {
        SCOPED_TRACE(step);
        pane.send_keys({step});
        auto want = pctest::read_png_file(dir + (step[0] == 'F' ? "/f4.png" : "/tab.png"));
        ASSERT_TRUE(want);
        std::string why = "no image written";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool same = false;
        while (!same && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto image = last_image(pctest::read_file(output));
            if (!image) continue;
            const Image& got = image->pixels;
            // At 1:1 or a whole multiple (the terminal's cell size known), or at 1:1 for the
            // terminal to scale to the cells named.
            const int k = got.width / want->width;
            if (k < 1 || got.width != k * want->width || got.height != k * want->height) {
                why = "image of " + std::to_string(got.width) + " x " + std::to_string(got.height);
                continue;
            }
            size_t wrong = 0;
            for (int y = 0; y < got.height; ++y) {
                for (int x = 0; x < got.width; ++x) {
                    const uint8_t* a = got.at(x, y);
                    const uint8_t* b = want->at(x / k, y / k);
                    wrong += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
                }
            }
            why = std::to_string(wrong) + " pixels differ at " + std::to_string(k) + ":1";
            same = wrong == 0 && (k > 1 || image->keys.count("c") || image->keys["s"] == "640") &&
                   image->keys["q"] == "2";
        }
        EXPECT_TRUE(same) << why;
    }
    pane.send_keys({"Escape", "Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
    // Leaving the picture deletes the image.
    EXPECT_NE(pctest::read_file(output).find("\x1b_Ga=d,d=I,i=1"), std::string::npos);
}

}  // namespace
