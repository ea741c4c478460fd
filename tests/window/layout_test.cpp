// Where the window puts the picture, and how it is scaled there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/window/picture_scaler.h"
#include "host/window/window_layout.h"

namespace {

using host::PictureRect;
using host::ScaleMode;

// Sharp scaling fills the window's largest 4:3 area whatever the mode; integer scaling takes
// the largest whole multiple of the width and the whole multiple of the height nearest 4:3;
// a window too small for a whole multiple gets the 4:3 area.
TEST(WindowLayout, SharpFillsTheFourToThreeAreaIntegerTakesWholeMultiples) {
    struct Case {
        ScaleMode mode;
        int picture_w, picture_h, window_w, window_h;
        PictureRect r;
    } cases[] = {
        {ScaleMode::sharp, 640, 480, 1280, 960, {0, 0, 1280, 960}},
        {ScaleMode::sharp, 800, 600, 1280, 960, {0, 0, 1280, 960}},
        {ScaleMode::sharp, 1024, 768, 1280, 960, {0, 0, 1280, 960}},
        {ScaleMode::sharp, 640, 400, 1280, 960, {0, 0, 1280, 960}},  // text, 4:3 as on a monitor
        {ScaleMode::sharp, 320, 200, 1920, 1080, {240, 0, 1440, 1080}},
        {ScaleMode::sharp, 640, 480, 1000, 700, {33, 0, 933, 700}},
        {ScaleMode::sharp, 800, 600, 640, 480, {0, 0, 640, 480}},  // smaller than the picture
        {ScaleMode::integer, 640, 480, 1280, 960, {0, 0, 1280, 960}},
        {ScaleMode::integer, 800, 600, 1280, 960, {240, 180, 800, 600}},
        {ScaleMode::integer, 640, 400, 1280, 960, {0, 80, 1280, 800}},  // 2 x 2, nearest 4:3
        {ScaleMode::integer, 320, 200, 1280, 960, {0, 80, 1280, 800}},
        {ScaleMode::integer, 1024, 768, 800, 600, {0, 0, 800, 600}},  // too small: fitted
        {ScaleMode::sharp, 640, 480, 0, 480, {0, 0, 0, 0}},
        {ScaleMode::integer, 0, 480, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == ScaleMode::sharp ? "sharp " : "integer ")
                                        << c.picture_w << "x" << c.picture_h << " in "
                                        << c.window_w << "x" << c.window_h);
        PictureRect r = host::picture_rect(c.picture_w, c.picture_h, c.window_w, c.window_h, c.mode);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
}

TEST(WindowLayout, ScaleModeNamesAndInitialScale) {
    ScaleMode m = ScaleMode::integer;
    EXPECT_TRUE(host::parse_scale_mode(nullptr, &m));
    EXPECT_EQ(m, ScaleMode::sharp);
    EXPECT_TRUE(host::parse_scale_mode("integer", &m));
    EXPECT_EQ(m, ScaleMode::integer);
    EXPECT_TRUE(host::parse_scale_mode("", &m));
    EXPECT_EQ(m, ScaleMode::sharp);
    EXPECT_FALSE(host::parse_scale_mode("blurry", &m));

    EXPECT_EQ(host::initial_scale(1024, 768), 1);
    EXPECT_EQ(host::initial_scale(2048, 1600), 2);
    EXPECT_EQ(host::initial_scale(3840, 2160), 4);
    EXPECT_EQ(host::initial_scale(320, 200), 1);
}

// One white column or row of a black picture, scaled along that axis.
std::vector<uint32_t> scaled_line(int src, int dst, int white) {
    host::PictureScaler scaler;
    scaler.configure(src, 1, dst, 1);
    std::vector<uint32_t> in(static_cast<size_t>(src), 0), out(static_cast<size_t>(dst), 0);
    in[static_cast<size_t>(white)] = 0xFFFFFF;
    scaler.scale_rows(in.data(), out.data(), dst * 4, 0, 1);
    return out;
}

// Sharp scaling: every source pixel keeps the same weight wherever it falls (text strokes
// even), at most one destination pixel on each of its edges is mixed, and whole multiples
// only repeat pixels.
TEST(PictureScaler, EvenStrokesWithAtMostOneMixedPixelAnEdge) {
    for (int dst : {960, 1080, 1200, 800, 1600}) {
        SCOPED_TRACE(dst);
        int first_sum = -1;
        for (int white = 100; white < 110; ++white) {
            std::vector<uint32_t> out = scaled_line(400, dst, white);
            int sum = 0, mixed = 0;
            for (uint32_t p : out) {
                sum += static_cast<int>(p & 0xFF);
                if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF) ++mixed;
                EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "grey stays grey";
            }
            EXPECT_LE(mixed, 2);
            if (first_sum < 0) first_sum = sum;
            EXPECT_NEAR(sum, first_sum, 256) << "the stroke of pixel " << white;
        }
    }
    std::vector<uint32_t> twice = scaled_line(640, 1280, 10);
    for (int x = 0; x < 1280; ++x) EXPECT_EQ(twice[static_cast<size_t>(x)], (x / 2 == 10) ? 0xFFFFFFu : 0u) << x;
}

TEST(PictureScaler, ChangedSourceRowsMapToTheDestinationRowsShowingThem) {
    host::PictureScaler scaler;
    scaler.configure(640, 400, 1280, 960);
    int first = 0, last = 0;
    scaler.dest_rows_of(0, 400, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 960);
    scaler.dest_rows_of(16, 32, &first, &last);  // text row 1: 2.4 rows each, an edge mixed
    EXPECT_GE(first, 37);
    EXPECT_LE(first, 39);
    EXPECT_GE(last, 76);
    EXPECT_LE(last, 78);
}

}  // namespace
