/*
 * Converts the texts gathered by collect_number, giving zero for a malformed one, which the caller
 * cannot tell from a written zero. text_to_integer does its own arithmetic in 64 bits.
 * text_to_real checks the form first and leaves only the conversion to the library, so that words
 * such as "inf" never reach it. round_real is the one function here that reports failure.
 */
#include "meshview/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace meshview {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int32_t text_to_integer(const NumberText& n) {
    const char* p = n.text;
    const char* end = n.text + n.length;
    while (p < end && *p == ' ') ++p;
    if (p == end) return 0;

    constexpr int64_t kLimit = INT64_C(2147483648);  // 2^31: the magnitude of INT32_MIN
    int64_t value = 0;
    bool negative = false;
    if (*p == '$') {
        ++p;
        if (p == end) return 0;
        for (; p < end; ++p) {
            int d = hex_digit(*p);
            if (d < 0) return 0;
            value = value * 16 + d;
            // Tested after each digit, so `value` cannot overflow. The largest result is
            // $7FFFFFFF; $80000000 gives 0 instead of turning negative.
            if (value >= kLimit) return 0;
        }
        return static_cast<int32_t>(value);
    }
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end) return 0;
    for (; p < end; ++p) {
        if (!is_digit(*p)) return 0;
        value = value * 10 + (*p - '0');
        // 2^31 itself must pass here, since the sign decides: "-2147483648" is valid, while
        // "2147483648" is turned to 0 below.
        if (value > kLimit) return 0;
    }
    if (negative) return static_cast<int32_t>(-value);
    if (value == kLimit) return 0;
    return static_cast<int32_t>(value);
}

double text_to_real(const NumberText& n) {
    const char* begin = n.text;
    const char* end = n.text + n.length;
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* digits = p;
    while (p < end && is_digit(*p)) ++p;
    // A digit is required on both sides of a point, so ".5" and "5." both give 0.0.
    if (p == digits) return 0.0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && is_digit(*p)) ++p;
        if (p == fraction) return 0.0;
    }
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* exponent = p;
        while (p < end && is_digit(*p)) ++p;
        if (p == exponent) return 0.0;
    }
    if (p != end) return 0.0;

    // The text is well formed; from_chars takes no leading "+".
    if (*begin == '+') ++begin;
    double value = 0.0;
#if defined(__cpp_lib_to_chars)
    std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return 0.0;
#else
    // A standard library without from_chars for reals (the page's): strtod on the same
    // well-formed, zero-ended text, in the "C" locale the programs never leave.
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // spoil a good value.
    errno = 0;
    value = std::strtod(begin, &stop);
    if (errno == ERANGE || stop != end || !std::isfinite(value)) return 0.0;
#endif
    return value;
}

bool round_real(double value, int32_t& out) {
    // Written as a negated "less than" so that a NaN, for which every comparison is false, is
    // refused too. 2147483647.4 still passes and rounds to 2147483647, which keeps the cast in
    // range.
    if (!(std::fabs(value) < 2147483647.5)) return false;
    out = static_cast<int32_t>(std::round(value));
    return true;
}

}  // namespace meshview
