// The starting view given on the command line as four decimal numbers.
#pragma once

namespace kalderon {

// Reads xmin, xmax, ymin, ymax from arguments[0..3] into the current view. Each is read as a
// decimal number: leading white space, an optional sign, digits with an optional fraction and
// exponent, up to the first character that cannot continue it ("0x0.8" is 0); text that does
// not begin with such a number ("inf" and "nan" too) gives 0.0. A value outside its range
// (-2.0 to 1.0 for x, -1.5 to 1.5 for y) takes the default edge instead. xmax is widened by
// 100 fixed-point units to the right and ymin by 100 to the bottom.
void set_command_line_view(const char* const arguments[4]);

}  // namespace kalderon
