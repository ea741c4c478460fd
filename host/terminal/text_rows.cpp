#include "host/terminal/text_rows.h"

namespace host {

int choose_first_row(int first_row, int lines, const bool* changed, int cursor_row) {
    if (lines >= pc::kTextRows || lines <= 0) return 0;
    const int last_first = pc::kTextRows - lines;
    int first = first_row < 0 ? 0 : (first_row > last_first ? last_first : first_row);
    auto show = [&](int lo, int hi) {  // rows [lo, hi] into view, moving as little as may be
        if (lo < first) first = lo;
        if (hi >= first + lines) first = hi - lines + 1;
    };
    int lo = -1, hi = -1;
    for (int r = 0; r < pc::kTextRows; ++r) {
        if (!changed[r]) continue;
        if (lo < 0) lo = r;
        hi = r;
    }
    // The rows that changed, where they fit together (a whole new screen does not).
    if (lo >= 0 && hi - lo < lines) show(lo, hi);
    if (cursor_row >= 0 && cursor_row < pc::kTextRows) show(cursor_row, cursor_row);
    return first < 0 ? 0 : (first > last_first ? last_first : first);
}

}  // namespace host
