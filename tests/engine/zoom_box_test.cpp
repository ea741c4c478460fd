// The zoom box outline: its points, steps and colour, and that the picture under it survives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_machine.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/engine/zoom_box.h"
#include "explorer/view_state.h"

using namespace enginetest;

namespace {

// The four edges are inclusive pixel positions in shared state. Setting them draws nothing; the
// next draw_zoom_box reads them.
void set_box(int16_t left, int16_t right, int16_t top, int16_t bottom) {
    kalderon::box_left = left;
    kalderon::box_right = right;
    kalderon::box_top = top;
    kalderon::box_bottom = bottom;
}

// A drawn picture of the full set on `s`, so that the pixel pair matches the mode.
void draw_picture(const Screen& s) {
    use_screen(s);
    set_view(-2.0, 1.0, -1.5, 1.5);
    kalderon::iteration_limit = 150;
    // A failed pass leaves only this helper, because ASSERT_EQ returns from the function it stands
    // in; the calling test carries on.
    ASSERT_EQ(kalderon::draw_mandelbrot(), 0);
}

// The pixels come in scan order, so an entry of outline_points can index this vector directly.
std::vector<uint8_t> screen_pixels(const Screen& s) {
    std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height);
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = pixel_at(i, s.access_method);
    return out;
}

TEST(ZoomBox, PointCounts) {
    struct Case {
        Screen screen;
        int16_t left, right, top, bottom;
        uint16_t points;
    };
    // Each side without its corners has (edge difference - 1) / step points, rounded down. For 640
    // x 480 with steps of 4 across and 3 down: 638 / 4 = 159 and 478 / 3 = 159, so 4 + 2 * 159 + 2
    // * 159 = 640.
    const Case cases[] = {
        {kLinear320x200, 10, 40, 10, 30, 100},  // 4 corners, 29 + 29 across, 19 + 19 down
        {kLinear320x200, 0, 319, 0, 199, 294},  // 4, 79 + 79, 66 + 66
        {kPlanar640x480, 0, 639, 0, 479, 640},
        {{0x0070, 800, 600, 2, 16, 0x02}, 0, 799, 0, 599, 800},
        {kBios1024x768, 0, 1023, 0, 767, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << " x " << c.screen.height);
        // The pass also sets outline_count back to 0, so points computed for the previous case's
        // screen width are not restored on this screen.
        draw_picture(c.screen);
        set_box(c.left, c.right, c.top, c.bottom);
        kalderon::draw_zoom_box();
        EXPECT_EQ(kalderon::outline_count, c.points);
        const uint32_t w = c.screen.width;
        // The corners come first, as row * width + column. On 1024 x 768 the last is 767 * 1024 +
        // 1023 = 786431, more than 16 bits hold.
        EXPECT_EQ(kalderon::outline_points[0], static_cast<uint32_t>(c.top) * w + static_cast<uint32_t>(c.left));
        EXPECT_EQ(kalderon::outline_points[1], static_cast<uint32_t>(c.top) * w + static_cast<uint32_t>(c.right));
        EXPECT_EQ(kalderon::outline_points[2], static_cast<uint32_t>(c.bottom) * w + static_cast<uint32_t>(c.left));
        EXPECT_EQ(kalderon::outline_points[3], static_cast<uint32_t>(c.bottom) * w + static_cast<uint32_t>(c.right));
        EXPECT_EQ(kalderon::pixel_index,
                  static_cast<uint32_t>(c.top) * w + static_cast<uint32_t>(c.left));  // left at the top-left corner
    }
}

TEST(ZoomBox, StepsFollowTheBoxWidth) {
    struct Case {
        int16_t width;
        uint32_t across, rows_down;
    };
    // On this 320-pixel-wide screen the steps change at widths 40 and 80. The box height stays the
    // same throughout, so the step down the sides follows the width too.
    const Case cases[] = {{30, 1, 1}, {39, 1, 1}, {40, 2, 2}, {79, 2, 2}, {80, 4, 3}, {319, 4, 3}};
    draw_picture(kLinear320x200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        set_box(0, c.width, 10, 100);
        kalderon::draw_zoom_box();
        const uint32_t top_left = 10 * 320;
        EXPECT_EQ(kalderon::outline_points[4], top_left + c.across);       // first of the top side
        EXPECT_EQ(kalderon::outline_points[5], top_left + 2 * c.across);
        // The first left-side point follows the top and bottom sides.
        const uint32_t per_side = static_cast<uint32_t>(c.width - 1) / c.across;
        // For width 40, per_side is 39 / 2 = 19, so the left side starts at entry 42 with pixel
        // 3200 + 2 * 320 = 3840.
        EXPECT_EQ(kalderon::outline_points[4 + 2 * per_side], top_left + c.rows_down * 320);
    }
}

TEST(ZoomBox, OutlineColourFromTheColourCount) {
    struct Case {
        Screen screen;
        uint8_t color;
    };
    // Two colours give 1 and four give 3, the highest colour number of the mode; beyond that the
    // outline stays at 15.
    const Case cases[] = {
        {{0x0006, 640, 200, 1, 2}, 1},
        {{0x0004, 320, 200, 1, 4}, 3},
        {kPlanar640x480, 15},
        {kLinear320x200, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.colors);
        draw_picture(c.screen);
        set_box(5, 60, 5, 50);
        kalderon::draw_zoom_box();
        for (int i = 0; i < kalderon::outline_count; ++i) {
            ASSERT_EQ(pixel_at(kalderon::outline_points[i], c.screen.access_method), c.color) << i;
        }
    }
}

TEST(ZoomBox, EraseAndRedrawKeepThePicture) {
    for (const Screen& s : {kLinear320x200, kPlanar640x480, Screen{0x0051, 640, 480, 1, 16}}) {
        SCOPED_TRACE(s.access_method);
        draw_picture(s);
        const std::vector<uint8_t> picture = screen_pixels(s);
        set_box(0, static_cast<int16_t>(s.width - 1), 0, static_cast<int16_t>(s.height - 1));
        kalderon::draw_zoom_box();
        set_box(20, 60, 30, 70);  // solid, overlapping nothing of the first
        kalderon::draw_zoom_box();
        const std::vector<uint8_t> once = screen_pixels(s);
        // Saved colours must be the picture's own, so the first box has to be erased before the
        // pixels under the second are read.
        for (int i = 0; i < kalderon::outline_count; ++i) {
            EXPECT_EQ(kalderon::outline_saved[i], picture[kalderon::outline_points[i]]) << i;
        }
        // Drawing an unchanged box must leave it standing; an outline that toggled its pixels
        // would vanish here.
        kalderon::draw_zoom_box();  // the same box again
        EXPECT_EQ(screen_pixels(s), once);
        // Everything outside the box's outline is the picture again.
        std::vector<uint8_t> restored = once;
        // Putting the picture's colours back under the current outline leaves a difference only if
        // the first box was not fully erased.
        for (int i = 0; i < kalderon::outline_count; ++i) {
            restored[kalderon::outline_points[i]] = picture[kalderon::outline_points[i]];
        }
        EXPECT_EQ(restored, picture);
        if (s.access_method == 2) {
            EXPECT_EQ(test_machine().gc.reg[1], 0);
        }
    }
}

TEST(ZoomBox, FirstOutlineAfterAPassRestoresNothing) {
    draw_picture(kLinear320x200);
    set_box(0, 319, 0, 199);
    kalderon::draw_zoom_box();
    // A new pass over a different view: the old outline's saved colours are stale.
    set_view(-1.0, 0.0, -0.5, 0.5);
    ASSERT_EQ(kalderon::draw_mandelbrot(), 0);
    // With a count of 0 the next draw has nothing to put back. Had the 294 points stayed, it would
    // write the old view's colours into the new picture.
    EXPECT_EQ(kalderon::outline_count, 0);
    const std::vector<uint8_t> picture = screen_pixels(kLinear320x200);
    set_box(100, 120, 100, 120);
    kalderon::draw_zoom_box();
    std::vector<uint8_t> now = screen_pixels(kLinear320x200);
    for (int i = 0; i < kalderon::outline_count; ++i) now[kalderon::outline_points[i]] = picture[kalderon::outline_points[i]];
    EXPECT_EQ(now, picture);
}

TEST(ZoomBox, OversizedBoxStaysWithinTheStore) {
    // A narrow, full-height box on 1024 x 768 would need more points than the store holds.
    draw_picture(kBios1024x768);
    // At steps of one pixel this takes 4 + 2 * 99 + 2 * 766 = 1734 points. Steps of 4 and 3 would
    // need only 562, so the width limits for larger steps must grow with the screen: on 320
    // columns a width of 80 already gets them.
    set_box(0, 100, 0, 767);
    kalderon::draw_zoom_box();
    EXPECT_EQ(kalderon::outline_count, kalderon::kOutlineCapacity);
    // The second draw starts from a full store, so erasing and saving again must also stop at the
    // capacity.
    kalderon::draw_zoom_box();
    EXPECT_EQ(kalderon::outline_count, kalderon::kOutlineCapacity);
}

}  // namespace
