// Turning the collected text of a number into a value, as the mesh reader and the projection
// need it. Texts are at most 20 characters; none of these reports anything for a bad text.
#pragma once

#include <cstdint>

namespace meshview {

constexpr int kNumberTextMax = 20;

struct NumberText {
    char text[kNumberTextMax + 1];  // zero-ended
    uint8_t length;
};

// Decimal with an optional sign, or "$" and hexadecimal digits, after leading blanks; the
// whole text, within a signed 32-bit integer. Anything else (an empty text too) gives 0.
int32_t text_to_integer(const NumberText& n);

// A decimal real: optional sign, digits, an optional fraction, an optional exponent ("E" or
// "e", optional sign, digits). Anything else, an empty text and a value beyond the range of
// a double give 0.0.
double text_to_real(const NumberText& n);

// Rounds to the nearest integer, halves away from zero. False when the magnitude is
// 2^31 - 0.5 or more (or the value is not a number): such a value cannot be rounded.
bool round_real(double value, int32_t& out);

}  // namespace meshview
