// Where the window puts the picture.
#include <gtest/gtest.h>

#include "host/window/window_layout.h"

namespace {

using host::PictureRect;

// Every mode fills a 4:3 picture at the largest whole multiple of its width that fits,
// centred; a window too small for one shrinks the picture to fit.
TEST(WindowLayout, FourToThreeAtWholeMultiples) {
    struct Case {
        int picture_w, window_w, window_h;
        PictureRect r;
    } cases[] = {
        {640, 1280, 960, {0, 0, 1280, 960}},    // text 640 x 400 and 640 x 480 at 2x
        {320, 1280, 960, {0, 0, 1280, 960}},    // 320 x 200 at 4x, not squashed
        {640, 1000, 700, {180, 110, 640, 480}}, // room for 1x only
        {640, 1920, 1080, {320, 60, 1280, 960}},
        {1024, 1280, 960, {128, 96, 1024, 768}},
        {720, 1280, 960, {280, 210, 720, 540}}, // 720 x 512 shown 4:3
        {800, 640, 480, {0, 0, 640, 480}},      // too small: scaled down
        {800, 700, 480, {30, 0, 640, 480}},
        {640, 0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture_w << " in " << c.window_w << "x"
                                        << c.window_h);
        PictureRect r = host::picture_rect(c.picture_w, c.window_w, c.window_h);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
}

TEST(WindowLayout, InitialScaleAndSharpFactor) {
    EXPECT_EQ(host::initial_scale(1024, 768), 1);
    EXPECT_EQ(host::initial_scale(2048, 1600), 2);
    EXPECT_EQ(host::initial_scale(3840, 2160), 4);
    EXPECT_EQ(host::initial_scale(320, 200), 1);

    // Text 640 x 400 shown 1280 x 960: enlarged 3x by whole pixels, then smoothed down.
    EXPECT_EQ(host::sharp_factor(640, 400, {0, 0, 1280, 960}, 8192), 3);
    EXPECT_EQ(host::sharp_factor(640, 480, {0, 0, 1280, 960}, 8192), 2);
    EXPECT_EQ(host::sharp_factor(1024, 768, {0, 0, 640, 480}, 8192), 1);
    EXPECT_EQ(host::sharp_factor(320, 200, {0, 0, 3840, 2880}, 2048), 6);  // texture limit
    EXPECT_EQ(host::sharp_factor(0, 400, {0, 0, 640, 480}, 8192), 1);
}

}  // namespace
