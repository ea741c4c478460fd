// The rectangle of the complex plane being drawn, in fixed point (the value times 2^29).
#pragma once

#include <cstdint>

namespace kalderon {

extern int32_t xmin, xmax;  // real-axis edges, left and right
extern int32_t ymin, ymax;  // imaginary-axis edges, bottom and top

// 2^29, set once at start-up.
extern int32_t fixed_scale;

constexpr int32_t kFixedOne = int32_t{1} << 29;

// The whole set: -2.0 to 1.0 by -1.5 to 1.5.
void set_default_view();

}  // namespace kalderon
