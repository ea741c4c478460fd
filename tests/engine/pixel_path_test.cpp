// The drawing pass handing its pixels over a stretch at a time against the pass writing them
// one by one: the same screen at every keyboard test, the same stop, the same pixel index and
// the same finished picture and device state, in every mode of the explorer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_machine.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/video_modes.h"
#include "explorer/view_state.h"

using namespace enginetest;

namespace {

using kalderon::PixelPath;

// All that a pass leaves behind.
struct Outcome : WatchedPass {
    std::vector<uint8_t> memory;  // planes, linear screen, BIOS pixels
    pc::GraphicsController gc{};
};

struct Pass {
    Screen screen;
    double xmin, xmax, ymin, ymax;
    int16_t limit;
    uint64_t stop_at = 0;        // the keyboard test at which a key arrives (0: never)
    bool look_at_screens = false;  // a digest of the screen at every test
};

Outcome run(const Pass& p, PixelPath path) {
    use_screen(p.screen);
    set_view(p.xmin, p.xmax, p.ymin, p.ymax);
    kalderon::iteration_limit = p.limit;
    kalderon::set_pixel_path(path);
    Outcome out{watch_pass(p.stop_at, p.look_at_screens), {}, {}};
    kalderon::set_pixel_path(PixelPath::stretches);
    const pc::Machine& m = test_machine();
    const uint8_t* planes = &m.planes[0][0];
    out.memory.assign(planes, planes + 4 * pc::kPlaneSize);
    out.memory.insert(out.memory.end(), m.linear, m.linear + pc::kPlaneSize);
    out.memory.insert(out.memory.end(), m.bios_pixels, m.bios_pixels + sizeof m.bios_pixels);
    out.gc = m.gc;
    kalderon::iteration_limit = 150;
    return out;
}

void expect_same(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.last_index, want.last_index);
    EXPECT_EQ(got.limit_after, want.limit_after);
    EXPECT_EQ(got.keys, want.keys);
    EXPECT_EQ(got.polls, want.polls);
    ASSERT_EQ(got.screens.size(), want.screens.size());
    for (size_t i = 0; i < want.screens.size(); ++i) {
        ASSERT_EQ(got.screens[i], want.screens[i]) << "the screen at keyboard test " << i + 1 << ", pixel "
                                                   << want.polls[i];
    }
    EXPECT_TRUE(got.memory == want.memory) << "video memory differs";
    EXPECT_EQ(std::memcmp(&got.gc, &want.gc, sizeof got.gc), 0) << "the graphics controller differs";
}

Screen screen_of_mode(const kalderon::VideoMode& m) {
    return Screen{m.ax, static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height),
                  static_cast<uint16_t>(m.access), static_cast<uint16_t>(m.colors), m.bx};
}

TEST(PixelPath, EveryModesPictureIsTheSameBothWays) {
    for (int row = 0; row < kalderon::count_modes(); ++row) {
        const kalderon::VideoMode& mode = kalderon::video_modes[row];
        SCOPED_TRACE(testing::Message() << "mode row " << row << ": " << mode.name << " " << mode.width << " x "
                                        << mode.height);
        const Pass pass{screen_of_mode(mode), -2.0, 1.0, -1.5, 1.5, 150};
        const Outcome want = run(pass, PixelPath::per_pixel);
        const Outcome got = run(pass, PixelPath::stretches);
        EXPECT_EQ(want.result, 0);
        expect_same(got, want);
    }
}

TEST(PixelPath, EveryKeyboardTestSeesTheSameScreen) {
    // Small screens of the three pixel pairs, so that the whole picture can be looked at at
    // every test; views where the tests fall anywhere in a row, and without iteration, where
    // they come every 2501 pixels: at the start of every row 61 wide, at the last pixel of a
    // row 278 wide, then one pixel before it at each test.
    const Pass passes[] = {
        {{0x0013, 320, 200, 3, 256}, -2.0, 1.0, -1.5, 1.5, 150, 0, true},
        {{0x0012, 640, 120, 2, 16}, -0.80, -0.70, 0.05, 0.15, 150, 0, true},
        {{0x0037, 300, 200, 1, 16}, -0.7487, -0.7467, 0.0997, 0.1012, 150, 0, true},
        {{0x0012, 61, 480, 2, 16}, -2.0, 1.0, -1.5, 1.5, 1, 0, true},
        {{0x0037, 278, 200, 1, 16}, -2.0, 1.0, -1.5, 1.5, 1, 0, true},
        {{0x0013, 320, 200, 3, 256}, -2.0, 1.0, -1.5, 1.5, 2, 0, true},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(testing::Message() << pass.screen.width << " x " << pass.screen.height << ", method "
                                        << pass.screen.access_method << ", limit " << pass.limit);
        const Outcome want = run(pass, PixelPath::per_pixel);
        const Outcome got = run(pass, PixelPath::stretches);
        ASSERT_GT(want.polls.size(), 10u);
        expect_same(got, want);
    }
    // The tests do fall at a row's first and last pixel in the passes above.
    const Outcome first = run(passes[3], PixelPath::stretches);
    for (uint32_t poll : first.polls) EXPECT_EQ(poll % 61, 0u) << poll;
    const Outcome last = run(passes[4], PixelPath::stretches);
    ASSERT_GT(last.polls.size(), 2u);
    EXPECT_EQ(last.polls[1] % 278, 277u);
    EXPECT_EQ(last.polls[2] % 278, 276u);
}

TEST(PixelPath, AKeyAtAChosenTestLeavesTheSameScreenBothWays) {
    const Screen screens[] = {kLinear320x200, kPlanar640x480, kBios1024x768};
    for (const Screen& s : screens) {
        for (uint64_t stop_at : {1u, 2u, 3u, 17u, 50u, 300u}) {
            SCOPED_TRACE(testing::Message() << "method " << s.access_method << ", key at test " << stop_at);
            const Pass pass{s, -2.0, 1.0, -1.5, 1.5, 150, stop_at};
            const Outcome want = run(pass, PixelPath::per_pixel);
            const Outcome got = run(pass, PixelPath::stretches);
            EXPECT_EQ(want.result, 1);
            EXPECT_EQ(want.polls.size(), stop_at);
            expect_same(got, want);
        }
    }
}

}  // namespace
