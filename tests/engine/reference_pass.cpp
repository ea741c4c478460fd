/*
 * Works out in scan order the colours, keyboard tests and end state that a drawing pass should
 * give, from the view globals and without touching video memory. reference_pass takes each pixel's
 * count from reference_count, and that count sets both the colour and how soon the next test
 * comes. A stop returns before the polled pixel gets a colour.
 */
#include "reference_pass.h"

#include "explorer/view_state.h"

namespace enginetest {

int reference_count(int32_t x0, int32_t y0, int limit) {
    // Every value of the fixed-point iteration is kept in 64 bits and cut to 32 where the
    // processor's registers would.
    int64_t x = 0, y = 0, d = 0;
    for (int n = 0; n < limit; ++n) {
        const int64_t two_xy = (x * y) >> 28;
        y = static_cast<int32_t>(static_cast<uint32_t>(two_xy + y0));
        x = static_cast<int32_t>(static_cast<uint32_t>(d + x0));
        const int64_t xx = x * x, yy = y * y;
        // Values have 29 fraction bits, so this catches |x| or |y| of 2.0 (2^30) or more; the test
        // below catches a sum of squares of 4.0.
        if (xx >> 60 != 0 || yy >> 60 != 0) return n;
        const int64_t x2 = xx >> 29, y2 = yy >> 29;
        if (x2 + y2 > 0x7FFFFFFF) return n;
        d = static_cast<int32_t>(x2 - y2);
    }
    return limit;
}

ReferencePass reference_pass(uint64_t stop_at) {
    using namespace kalderon;
    ReferencePass out;
    int limit = iteration_limit;
    uint32_t index = 0xFFFFFFFFu;
    int countdown = -1;
    for (uint32_t row = 0; row < screen_height; ++row) {
        for (uint32_t column = 0; column < screen_width; ++column) {
            ++index;
            // Starting at -1 makes pixel 0 the first test.
            if (--countdown < 0) {
                countdown = 5000;
                out.polls.push_back(index);
                if (out.polls.size() == stop_at) {
                    out.result = 1;
                    out.last_index = index;
                    out.limit_after = static_cast<int16_t>(limit);
                    return out;
                }
            }
            int n;
            if (limit <= 1) {
                limit = 1;
                n = 1;
            } else {
                n = reference_count(column_x[column], row_y[row], limit);
            }
            countdown -= n;
            int m = n == 0 ? 1 : n;
            // A point that reaches the limit is drawn as colour 1.
            if (m == limit) m = 1;
            out.colors.push_back(static_cast<uint8_t>(m % color_count));
        }
    }
    out.last_index = index;
    out.limit_after = static_cast<int16_t>(limit);
    return out;
}

}  // namespace enginetest
