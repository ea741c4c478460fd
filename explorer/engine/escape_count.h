// The escape-time iteration of one point, one step at a time.
#pragma once

#include <cstdint>

namespace kalderon {

// Iterates z <- z^2 + c from z = 0 for c = (x0, y0), fixed point with 29 fraction bits, at most
// `limit` times (limit >= 2). Returns the iteration count: the iterations done before the one
// at which |x| >= 2, |y| >= 2 or x^2 + y^2 >= 4, or `limit` when the point never escaped.
inline uint16_t escape_count(int32_t x0, int32_t y0, int16_t limit) {
    int32_t x = 0, y = 0, d = 0;  // d carries x^2 - y^2 to the next step
    int16_t k = limit;
    for (;;) {
        const int32_t t = static_cast<int32_t>((static_cast<int64_t>(x) * y) >> 28);  // 2xy
        y = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(y0));
        x = static_cast<int32_t>(static_cast<uint32_t>(d) + static_cast<uint32_t>(x0));
        const int64_t xx = static_cast<int64_t>(x) * x;
        if (xx >= (int64_t{1} << 60)) break;  // |x| >= 2
        const int64_t yy = static_cast<int64_t>(y) * y;
        if (yy >= (int64_t{1} << 60)) break;  // |y| >= 2
        const uint32_t x2 = static_cast<uint32_t>(xx >> 29);
        const uint32_t y2 = static_cast<uint32_t>(yy >> 29);
        d = static_cast<int32_t>(x2 - y2);
        if (x2 + y2 >= 0x80000000u) break;  // x^2 + y^2 >= 4
        if (--k == 0) break;
    }
    return static_cast<uint16_t>(limit - k);
}

}  // namespace kalderon
