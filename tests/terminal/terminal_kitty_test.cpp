// Pictures by the kitty graphics protocol, where no such terminal runs: what the front end
// writes into a tmux pane (which passes the protocol on to no one) is read back, its images
// decoded from base64 and zlib into pixels, and compared with pcrun's PNG of the same screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/pcrun_test.h"
#include "tests/support/png_image.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using pctest::Image;
using termtest::PaneScreen;
using termtest::TmuxPane;

std::string base64_decode(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : in) {
        const int v = value(c);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The last whole image of the output: its control keys and its pixels.
struct KittyImage {
    std::map<std::string, std::string> keys;
    Image pixels;
};

std::optional<KittyImage> last_image(const std::string& output) {
    std::optional<KittyImage> found;
    size_t at = 0;
    std::optional<KittyImage> building;
    std::string data;
    while ((at = output.find("\x1b_G", at)) != std::string::npos) {
        const size_t end = output.find("\x1b\\", at);
        if (end == std::string::npos) break;
        const std::string body = output.substr(at + 3, end - at - 3);
        at = end + 2;
        const size_t semi = body.find(';');
        const std::string control = body.substr(0, semi);
        std::map<std::string, std::string> keys;
        for (size_t p = 0; p < control.size();) {
            size_t comma = control.find(',', p);
            if (comma == std::string::npos) comma = control.size();
            const std::string kv = control.substr(p, comma - p);
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) keys[kv.substr(0, eq)] = kv.substr(eq + 1);
            p = comma + 1;
        }
        if (keys["a"] == "T") {
            building = KittyImage{keys, {}};
            data.clear();
        }
        if (!building || semi == std::string::npos) continue;
        data += body.substr(semi + 1);
        if (keys["m"] != "0") continue;
        const int w = std::stoi(building->keys["s"]), h = std::stoi(building->keys["v"]);
        const std::string packed = base64_decode(data);
        std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 3);
        uLongf size = static_cast<uLongf>(raw.size());
        if (building->keys["f"] != "24" || building->keys["o"] != "z" ||
            uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())) != Z_OK ||
            size != raw.size()) {
            building.reset();
            continue;
        }
        building->pixels = Image{w, h, std::move(raw)};
        found = std::move(building);
        building.reset();
    }
    return found;
}

TEST(KittyPictures, KalderonPicturesDecodeToPcrunsPixels) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    struct stat st;
    if (stat((pctest::bin_dir() + "/kalderon").c_str(), &st) != 0) GTEST_SKIP() << "kalderon is not built yet";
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
