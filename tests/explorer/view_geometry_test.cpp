/*
 * Checks how the screen size and the view's edges become box steps, pixel steps and column and row
 * coordinates. The tests write the shared view globals directly, call set_box_steps or
 * prepare_picture, and read back the globals these leave. Views too small for whole steps get unit
 * steps, a disabled box and trimmed edges.
 */
#include "explorer/view_geometry.h"

#include <gtest/gtest.h>

#include "explorer/current_view.h"
#include "explorer/view_history.h"
#include "explorer/view_state.h"

namespace kalderon {
namespace {

void set_screen(int width, int height) {
    screen_width = static_cast<uint16_t>(width);
    screen_height = static_cast<uint16_t>(height);
}

TEST(BoxSteps, EverySizeOfTheModeTable) {
    struct Case { int w, h, step_x, step_y; };
    // No single divisor gives these steps: a width of 640 gives 16 (640 / 40), but 1024 gives 32
    // (1024 / 32).
    const Case cases[] = {
        {320, 200, 8, 5},   {640, 200, 16, 5},  {640, 350, 16, 9},   {640, 400, 16, 10},
        {640, 480, 16, 12}, {512, 480, 12, 12}, {720, 512, 20, 15},  {800, 560, 20, 14},
        {800, 600, 20, 15}, {960, 720, 24, 18}, {1024, 768, 32, 24},
    };
    for (const Case& c : cases) {
        set_screen(c.w, c.h);
        set_box_steps();
        EXPECT_EQ(box_step_x, c.step_x) << c.w << "x" << c.h;
        EXPECT_EQ(box_step_y, c.step_y) << c.w << "x" << c.h;
    }
}

TEST(PixelSteps, FullViewCoversTheViewUpToTheRemainders) {
    struct Case { int w, h; int32_t x_step, y_step; };
    // Each step is the span over the gaps between pixels, cut to a whole number: three kFixedOne
    // over 319 gaps gives 5048942.
    const Case cases[] = {
        {320, 200, 5048942, 8093531},
        {640, 480, 2520520, 3362448},
        {1024, 768, 1574401, 2099886},
    };
    for (const Case& c : cases) {
        set_screen(c.w, c.h);
        set_default_view();
        start_history();
        prepare_picture();
        EXPECT_EQ(x_step, c.x_step) << c.w;
        EXPECT_EQ(y_step, c.y_step) << c.w;
        EXPECT_TRUE(box_enabled);
        EXPECT_EQ(column_x[0], -2 * kFixedOne);
        EXPECT_EQ(column_x[c.w - 1], -2 * kFixedOne + (c.w - 1) * c.x_step);
        EXPECT_LE(column_x[c.w - 1], xmax);
        // The cut loses less than one unit per gap, so the last column stops less than a step
        // short of xmax.
        EXPECT_GT(column_x[c.w - 1] + c.x_step, xmax);
        EXPECT_EQ(row_y[0], 3 * (kFixedOne / 2));
        EXPECT_EQ(row_y[c.h - 1], 3 * (kFixedOne / 2) - (c.h - 1) * c.y_step);
        EXPECT_GE(row_y[c.h - 1], ymin);
        // Not trimmed: the view stays as given.
        EXPECT_EQ(xmax, kFixedOne);
        EXPECT_EQ(ymin, -3 * (kFixedOne / 2));
    }
}

TEST(ResolutionLimit, TooNarrowViewDrawsWithUnitStepsAndIsTrimmed) {
    set_screen(320, 200);
    start_history();
    xmin = 1000;
    // 318 units over 319 gaps would cut to a step of 0, hence the forced 1.
    xmax = 1000 + 318;  // one unit short of a unit per column
    ymin = -5000;
    ymax = 5000;  // wide enough on its own; both steps are forced anyway
    prepare_picture();
    EXPECT_FALSE(box_enabled);
    EXPECT_EQ(x_step, 1);
    EXPECT_EQ(y_step, 1);
    for (int i = 1; i < 320; ++i) ASSERT_EQ(column_x[i], column_x[i - 1] + 1);
    for (int j = 1; j < 200; ++j) ASSERT_EQ(row_y[j], row_y[j - 1] - 1);
    EXPECT_EQ(xmax, 1000 + 319);
    EXPECT_EQ(ymin, 5000 - 199);
}

TEST(ResolutionLimit, ReversedEdgesDisableTheBox) {
    set_screen(640, 480);
    start_history();
    set_default_view();
    // The span turns negative, so no positive step fits it; xmax is then rebuilt to the right of
    // xmin.
    std::swap(xmin, xmax);
    prepare_picture();
    EXPECT_FALSE(box_enabled);
    EXPECT_EQ(x_step, 1);
    EXPECT_EQ(xmax, xmin + 639);
}

TEST(ResolutionLimit, TrimmingGoesOnUntilHomeEnablesTheBox) {
    set_screen(320, 200);
    start_history();
    set_default_view();
    prepare_picture();  // entry 0: the full view
    xmin = 0;
    xmax = 10;
    prepare_picture();  // limit reached
    ASSERT_FALSE(box_enabled);
    // A view with positive steps again (as after a change to a smaller mode) is still trimmed.
    xmax = 10000;
    ymin = -100000;
    prepare_picture();
    // 10000 over 319 gaps is a step of 31, so column 319 lies at 9889 and xmax drops to it.
    EXPECT_EQ(xmax, column_x[319]);
    EXPECT_EQ(ymin, row_y[199]);

    go_back();
    EXPECT_TRUE(box_enabled);
    prepare_picture();
    EXPECT_TRUE(box_enabled);
}

}  // namespace
}  // namespace kalderon
