/*
 * Checks the list of past views that Home walks back through. record_history stores the current
 * view globals and moves history_index up, while go_back moves it down, stopping at 0, and loads
 * that entry into the globals. Both work on shared state, so each test calls start_history first.
 */
#include "explorer/view_history.h"

#include <gtest/gtest.h>

#include "explorer/current_view.h"
#include "explorer/view_geometry.h"

namespace kalderon {
namespace {

void set_view(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    xmin = x0;
    xmax = x1;
    ymin = y0;
    ymax = y1;
}

// The n-th of a series of distinct views.
void set_nth_view(int n) { set_view(-1000000 + n, 1000000, -1000000, 1000000 + n); }

bool view_is_nth(int n) {
    return xmin == -1000000 + n && xmax == 1000000 && ymin == -1000000 && ymax == 1000000 + n;
}

TEST(ViewHistory, FirstViewFillsEveryEntry) {
    start_history();
    // A right edge of -1 in entry 0 marks a history that holds no view yet.
    EXPECT_EQ(view_history[0].xmax, -1);
    set_default_view();
    record_history();
    EXPECT_EQ(history_index, 0);
    for (const ViewBounds& e : view_history) {
        ASSERT_EQ(e.xmin, -2 * kFixedOne);
        ASSERT_EQ(e.xmax, kFixedOne);
        ASSERT_EQ(e.ymin, -3 * (kFixedOne / 2));
        ASSERT_EQ(e.ymax, 3 * (kFixedOne / 2));
    }
}

TEST(ViewHistory, SameViewAddsNoEntryAndHomeGoesBackOne) {
    start_history();
    set_nth_view(0);
    record_history();
    set_nth_view(1);
    record_history();
    EXPECT_EQ(history_index, 1);
    record_history();  // Enter without a box key
    EXPECT_EQ(history_index, 1);

    go_back();
    EXPECT_EQ(history_index, 0);
    EXPECT_TRUE(view_is_nth(0));
    record_history();
    EXPECT_EQ(history_index, 0);
    go_back();  // at entry 0 Home draws the first view again
    EXPECT_EQ(history_index, 0);
    EXPECT_TRUE(view_is_nth(0));
}

TEST(ViewHistory, HomeEnablesTheBox) {
    start_history();
    set_nth_view(0);
    record_history();
    // Set by hand here; go_back must enable the box even at entry 0, where the index cannot move.
    box_enabled = false;
    go_back();
    EXPECT_TRUE(box_enabled);
}

TEST(ViewHistory, NewestReplacesTheLastEntryWhenFull) {
    start_history();
    for (int n = 0; n <= 120; ++n) {
        set_nth_view(n);
        record_history();
    }
    // Views 0 to 99 take the 100 entries; 100 to 120 each overwrite entry 99, so views 99 to 119
    // are lost.
    EXPECT_EQ(history_index, 99);
    // The globals already hold view 120, so entry 99 is copied into them to make the next check
    // test the entry.
    set_view(view_history[99].xmin, view_history[99].xmax, view_history[99].ymin,
             view_history[99].ymax);
    EXPECT_TRUE(view_is_nth(120));
    go_back();
    EXPECT_EQ(history_index, 98);
    EXPECT_TRUE(view_is_nth(98));
}

TEST(ViewHistory, ViewStoredAfterBackingOutOverwritesTheEntriesAbove) {
    start_history();
    for (int n = 0; n < 5; ++n) {
        set_nth_view(n);
        record_history();
    }
    go_back();
    go_back();
    record_history();  // view 2 drawn again: no entry
    EXPECT_EQ(history_index, 2);
    set_nth_view(50);
    record_history();
    // Two steps back from entry 4 leave the index at 2, so view 50 replaces view 3 rather than
    // going after view 4.
    EXPECT_EQ(history_index, 3);
    go_back();
    EXPECT_TRUE(view_is_nth(2));
}

TEST(ViewHistory, FirstViewWhoseRightEdgeLooksLikeTheEmptyMarkIsKept) {
    start_history();
    set_view(-100000, -1, -100000, 100000);
    record_history();
    set_nth_view(7);
    record_history();
    // If -1 alone meant empty, view 7 would land in entry 0 and the index would stay 0.
    EXPECT_EQ(history_index, 1);
    go_back();
    EXPECT_EQ(xmax, -1);
    EXPECT_EQ(xmin, -100000);
}

}  // namespace
}  // namespace kalderon
