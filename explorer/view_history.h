// The last 100 views drawn, for backing out with Home.
#pragma once

#include <cstdint>

namespace kalderon {

struct ViewBounds {
    int32_t xmax, xmin, ymax, ymin;
};

constexpr int kHistorySize = 100;

extern ViewBounds view_history[kHistorySize];
extern int16_t history_index;  // the entry that holds the view drawn last

// A fresh, unfilled history (each time a mode is chosen on the help screen); also enables the
// zoom box.
void start_history();

// Stores the current view after the last one drawn, unless it is that same view. The first
// view stored fills every entry, so backing out ends at it. Past the last entry the newest
// view replaces the last.
void record_history();

// Home: one entry back (staying at entry 0), makes it the current view and enables the box.
void go_back();

}  // namespace kalderon
