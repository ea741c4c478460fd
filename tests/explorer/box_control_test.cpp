/*
 * Drives the zoom box with key codes and checks the edges it ends on and the view made from them.
 * All state is in shared globals, so each test that moves the box starts with first_picture. From
 * there change_box moves the edges, and view_from_box turns them into a new view through the
 * column and row tables of the current picture. prepare_picture and then reset_box must follow
 * before the box is used on that new view.
 */
#include "explorer/box_control.h"

#include <gtest/gtest.h>

#include "explorer/current_view.h"
#include "explorer/key_codes.h"
#include "explorer/view_geometry.h"
#include "explorer/view_history.h"
#include "explorer/view_state.h"

namespace kalderon {
namespace {

// Plain int edges let the expected values be written as sums such as 8 * i without narrowing
// errors inside the braces.
struct Box {
    int left, right, top, bottom;
    bool operator==(const Box&) const = default;
};

// GoogleTest prints a Box with this when a comparison fails; it has to be in the namespace of Box
// to be found.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "cols " << b.left << ".." << b.right << " rows " << b.top << ".." << b.bottom;
}

Box box() { return {box_left, box_right, box_top, box_bottom}; }

void set_box(const Box& b) {
    box_left = static_cast<int16_t>(b.left);
    box_right = static_cast<int16_t>(b.right);
    box_top = static_cast<int16_t>(b.top);
    box_bottom = static_cast<int16_t>(b.bottom);
}

// A first picture of the full view on a screen of this size, box over the whole screen.
void first_picture(int width, int height) {
    // The size has to be set before the calls below, since the box and the tables of the picture
    // are made for it.
    screen_width = static_cast<uint16_t>(width);
    screen_height = static_cast<uint16_t>(height);
    set_default_view();
    start_history();
    prepare_picture();
    reset_box();
}

TEST(BoxKeys, AreTheTenKeys) {
    for (int16_t code : {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyCtrlLeft, kKeyCtrlRight,
                         kKeyCtrlUp, kKeyCtrlDown, kKeyPageUp, kKeyPageDown})
        EXPECT_TRUE(is_box_key(code)) << code;
    // 1013 is the code read_key gives for the keypad's Enter, which must be refused like the main
    // one.
    for (int16_t code : {kKeyEnter, kKeyEnd, kKeyHome, kKeyTab, kKeyInsert, int16_t{1013}})
        EXPECT_FALSE(is_box_key(code)) << code;
}

TEST(BoxKeys, ShrinkNineteenTimesOn320x200ThenRefuse) {
    first_picture(320, 200);
    for (int i = 1; i <= 19; ++i) {
        change_box(kKeyPageUp);
        // Each shrink takes 8 columns and 5 rows off every side, a fortieth of the screen.
        ASSERT_EQ(box(), (Box{8 * i, 319 - 8 * i, 5 * i, 199 - 5 * i})) << "shrink " << i;
    }
    EXPECT_EQ(box(), (Box{152, 167, 95, 104}));
    // 16 columns and 10 rows are left here. One more step would give columns 160 to 159, with the
    // edges crossed, so the key must change nothing.
    change_box(kKeyPageUp);
    EXPECT_EQ(box(), (Box{152, 167, 95, 104}));
}

TEST(BoxKeys, ExpandUndoesShrink) {
    first_picture(320, 200);
    change_box(kKeyPageUp);
    change_box(kKeyPageDown);
    EXPECT_EQ(box(), (Box{0, 319, 0, 199}));
    change_box(kKeyPageDown);  // already the whole screen
    EXPECT_EQ(box(), (Box{0, 319, 0, 199}));
}

TEST(BoxKeys, FirstShrinkOnTheTwoOddScreensAndNoExpandAfter) {
    struct Case { int w, h; Box after; };
    const Case cases[] = {
        {640, 350, {16, 623, 4, 345}},
        {720, 512, {20, 699, 1, 510}},
        {1024, 768, {32, 991, 24, 743}},  // an ordinary screen for comparison
    };
    for (const Case& c : cases) {
        first_picture(c.w, c.h);
        change_box(kKeyPageUp);
        EXPECT_EQ(box(), c.after) << c.w;
        change_box(kKeyPageDown);
        // Only the 1024-wide screen gets its 32 columns and 24 rows back; on the other two the box
        // is expected to keep its shrunken edges.
        const Box expanded = c.w == 1024 ? Box{0, 1023, 0, 767} : c.after;
        EXPECT_EQ(box(), expanded) << c.w;
    }
}

TEST(BoxKeys, MovesStopWholeAtTheScreenEdge) {
    struct Case { Box start; int16_t key; Box after; };
    const Box full{0, 319, 0, 199};
    // A move that does not fit is dropped, not shortened. The Ctrl keys move by 5: from left edge
    // 5 the box reaches 0, but from 4 it stays. On the right, 314 + 5 = 319 fits and 315 + 5 = 320
    // does not.
    const Case cases[] = {
        {full, kKeyRight, full},
        {full, kKeyLeft, full},
        {full, kKeyUp, full},
        {full, kKeyDown, full},
        {full, kKeyCtrlRight, full},
        {full, kKeyCtrlDown, full},
        {{4, 100, 4, 100}, kKeyCtrlLeft, {4, 100, 4, 100}},
        {{4, 100, 4, 100}, kKeyCtrlUp, {4, 100, 4, 100}},
        {{5, 100, 5, 100}, kKeyCtrlLeft, {0, 95, 5, 100}},
        {{5, 100, 5, 100}, kKeyCtrlUp, {5, 100, 0, 95}},
        {{1, 100, 1, 100}, kKeyLeft, {0, 99, 1, 100}},
        {{1, 100, 1, 100}, kKeyUp, {1, 100, 0, 99}},
        {{10, 318, 10, 198}, kKeyRight, {11, 319, 10, 198}},
        {{10, 318, 10, 198}, kKeyDown, {10, 318, 11, 199}},
        {{10, 314, 10, 194}, kKeyCtrlRight, {15, 319, 10, 194}},
        {{10, 314, 10, 194}, kKeyCtrlDown, {10, 314, 15, 199}},
        {{10, 315, 10, 195}, kKeyCtrlRight, {10, 315, 10, 195}},
        {{10, 315, 10, 195}, kKeyCtrlDown, {10, 315, 10, 195}},
    };
    first_picture(320, 200);
    for (const Case& c : cases) {
        set_box(c.start);
        change_box(c.key);
        EXPECT_EQ(box(), c.after) << "key " << c.key << " from " << c.start;
    }
}

TEST(BoxKeys, ViewFollowsTheBoxEdges) {
    first_picture(320, 200);
    change_box(kKeyPageUp);
    change_box(kKeyRight);
    view_from_box();
    // The shrink gives columns 8 to 311 and the move right makes them 9 to 312. Rows are numbered
    // downwards while y grows upwards, so the top row gives ymax.
    EXPECT_EQ(xmin, column_x[9]);
    EXPECT_EQ(xmax, column_x[312]);
    EXPECT_EQ(ymax, row_y[5]);
    EXPECT_EQ(ymin, row_y[194]);

    // The box back at the whole screen gives the columns drawn, a little inside the view.
    reset_box();
    view_from_box();
    EXPECT_EQ(xmin, -2 * kFixedOne);
    // The last column lies 319 steps from the left edge, not 320, so even an untouched box gives a
    // view about one step narrower.
    EXPECT_EQ(xmax, column_x[319]);
    EXPECT_LT(xmax, kFixedOne);
}

TEST(BoxKeys, DoNothingPastTheResolutionLimit) {
    first_picture(320, 200);
    // 100 units over 320 columns is less than one unit for each, too fine for the fixed-point
    // format.
    xmax = xmin + 100;
    prepare_picture();
    reset_box();
    ASSERT_FALSE(box_enabled);
    // Copied after prepare_picture, so that only changes made by the keys and view_from_box can
    // fail the test.
    const int32_t before[4] = {xmin, xmax, ymin, ymax};
    for (int16_t key : {kKeyPageUp, kKeyLeft, kKeyCtrlRight}) {
        change_box(key);
        view_from_box();
    }
    EXPECT_EQ(box(), (Box{0, 319, 0, 199}));
    EXPECT_EQ(xmin, before[0]);
    EXPECT_EQ(xmax, before[1]);
    EXPECT_EQ(ymin, before[2]);
    EXPECT_EQ(ymax, before[3]);
}

TEST(BoxKeys, ZoomingInUntilTheLimitDrawsOneMorePictureWithUnitSteps) {
    first_picture(320, 200);
    int pictures = 1;
    // The bound of 200 pictures ends the loop if the limit is never reached; the assertion after
    // it then fails.
    while (box_enabled && pictures < 200) {
        // 19 shrinks leave columns 152 to 167, so each picture spans 15 of the 319 steps before
        // it, about a twenty-first.
        for (int i = 0; i < 19; ++i) change_box(kKeyPageUp);
        view_from_box();
        prepare_picture();
        reset_box();
        ++pictures;
    }
    ASSERT_FALSE(box_enabled);
    EXPECT_EQ(x_step, 1);
    EXPECT_EQ(y_step, 1);
    EXPECT_GT(pictures, 3);
    // The previous picture still had positive steps.
    go_back();
    // go_back by itself has to turn the box on again, before the picture is prepared; the last
    // check shows that preparing it leaves the box on.
    EXPECT_TRUE(box_enabled);
    prepare_picture();
    EXPECT_GT(x_step, 0);
    EXPECT_TRUE(box_enabled);
}

}  // namespace
}  // namespace kalderon
