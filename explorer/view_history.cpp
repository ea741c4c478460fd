#include "explorer/view_history.h"

#include "explorer/current_view.h"
#include "explorer/view_geometry.h"

namespace kalderon {

ViewBounds view_history[kHistorySize];
int16_t history_index = 0;

namespace {

// Whether the history holds anything yet. Entry 0's xmax is also set to the marker -1 while
// it is empty, but a real view may have that xmax, so the flag decides.
bool history_filled = false;

ViewBounds current() { return {xmax, xmin, ymax, ymin}; }

bool same(const ViewBounds& a, const ViewBounds& b) {
    return a.xmax == b.xmax && a.xmin == b.xmin && a.ymax == b.ymax && a.ymin == b.ymin;
}

}  // namespace

void start_history() {
    history_index = 0;
    view_history[0].xmax = -1;
    history_filled = false;
    box_enabled = true;
}

void record_history() {
    const ViewBounds view = current();
    if (!history_filled) {
        for (ViewBounds& entry : view_history) entry = view;
        history_filled = true;
    }
    if (same(view, view_history[history_index])) return;
    if (history_index < kHistorySize - 1) ++history_index;
    view_history[history_index] = view;
}

void go_back() {
    if (history_index > 0) --history_index;
    const ViewBounds& entry = view_history[history_index];
    xmin = entry.xmin;
    xmax = entry.xmax;
    ymin = entry.ymin;
    ymax = entry.ymax;
    box_enabled = true;
}

}  // namespace kalderon
