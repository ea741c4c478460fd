#include "explorer/command_line_view.h"

#include <cstdint>
#include <cstdlib>

#include "explorer/current_view.h"

namespace kalderon {

namespace {

// The argument as a double, or `fallback` when it lies outside low..high (bounds included).
// A NaN lies outside every range.
double in_range(const char* text, double low, double high, double fallback) {
    const double value = std::strtod(text != nullptr ? text : "", nullptr);
    return value >= low && value <= high ? value : fallback;
}

int32_t to_fixed(double value) { return static_cast<int32_t>(value); }

}  // namespace

void set_command_line_view(const char* const arguments[4]) {
    constexpr double scale = 536870912.0;  // 2^29
    xmin = to_fixed(in_range(arguments[0], -2.0, 1.0, -2.0) * scale);
    xmax = to_fixed(in_range(arguments[1], -2.0, 1.0, 1.0) * scale + 100.0);
    ymin = to_fixed(in_range(arguments[2], -1.5, 1.5, -1.5) * scale - 100.0);
    ymax = to_fixed(in_range(arguments[3], -1.5, 1.5, 1.5) * scale);
}

}  // namespace kalderon
