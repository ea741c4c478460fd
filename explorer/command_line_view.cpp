#include "explorer/command_line_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "explorer/current_view.h"

namespace kalderon {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length of the decimal number at the start of `text`, 0 when there is none: white
// space, an optional sign, digits with an optional point and fraction (one digit at least),
// and an optional exponent that counts only when digits follow its letter and sign.
// Hexadecimal, infinities and NaN are no numbers here: "0x0.8" is the number "0".
size_t decimal_number_length(const char* text) {
    size_t at = 0;
    while (is_white_space(text[at])) ++at;
    if (text[at] == '+' || text[at] == '-') ++at;
    size_t digits = 0;
    for (; is_digit(text[at]); ++at) ++digits;
    if (text[at] == '.') {
        for (++at; is_digit(text[at]); ++at) ++digits;
    }
    if (digits == 0) return 0;
    if (text[at] == 'e' || text[at] == 'E') {
        size_t exponent = at + 1;
        if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
        if (is_digit(text[exponent])) {
            while (is_digit(text[exponent])) ++exponent;
            at = exponent;
        }
    }
    return at;
}

// The decimal number at the start of `text`, 0.0 when it begins with none. An exponent too
// large gives an infinity, which no range holds.
double read_decimal_number(const char* text) {
    if (text == nullptr) return 0.0;
    const size_t length = decimal_number_length(text);
    if (length == 0) return 0.0;
    const std::string number(text, length);
    return std::strtod(number.c_str(), nullptr);
}

// The argument's number, or `fallback` when it lies outside low..high (bounds included).
double in_range(const char* text, double low, double high, double fallback) {
    const double value = read_decimal_number(text);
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
