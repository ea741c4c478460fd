/*
 * Tables of strings and numbers check how length-counted text becomes a 32-bit integer or a
 * double, and how a double is rounded to 32 bits. The tests share only a helper that packs a C
 * string into the text type. Text that does not parse as a whole must give 0, while rounding
 * reports a refusal through its bool result.
 */
#include "meshview/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Case strings must fit n.text, because the copy is bounded only by strlen.
meshview::NumberText text(const char* s) {
    meshview::NumberText n{};
    n.length = static_cast<uint8_t>(std::strlen(s));
    std::memcpy(n.text, s, n.length);
    return n;
}

TEST(NumberText, IntegerTakesDecimalOrDollarHexAndNothingElse) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},           {"12", 12},          {"-12", -12},       {"+7", 7},
        {"  5", 5},        {"$1F", 31},         {"$1f", 31},        {"$", 0},
        {"-$1", 0},        {"+", 0},            {"-", 0},           {"1.0", 0},
        {"12a", 0},        {"1 2", 0},          {"70000", 70000},   {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", INT32_MIN},              {"-2147483649", 0},
        {"$7FFFFFFF", 2147483647},              {"$80000000", 0},   {"99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(meshview::text_to_integer(text(c.text)), c.value) << c.text;
}

TEST(NumberText, RealTakesSignFractionAndExponent) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},          {"-", 0.0},        {"1", 1.0},         {"-12.5", -12.5},
        {"+3", 3.0},        {"0.6", 0.6},      {"1e3", 1000.0},    {"2.5E-1", 0.25},
        {"-2.5e+1", -25.0}, {"1.", 0.0},       {".5", 0.0},        {"1e", 0.0},
        {"1e+", 0.0},       {"1.0U:0.5", 0.0}, {"$10", 0.0},       {"1e400", 0.0},
        {"inf", 0.0},       {"nan", 0.0},      {"1,5", 0.0},       {"-0", 0.0},
    };
    // The comparison is ==, under which -0.0 equals 0.0, so "-0" passes with either sign of zero.
    for (const Case& c : cases) EXPECT_EQ(meshview::text_to_real(text(c.text)), c.value) << c.text;
}

// The accepted range is symmetric: -2147483647.5 would round to -2147483648, which an int32_t can
// hold, yet it is refused just like its positive twin.
TEST(NumberText, RoundingGoesHalfAwayFromZeroWithinThirtyTwoBits) {
    struct Case {
        double value;
        bool ok;
        int32_t rounded;
    } cases[] = {
        {2.5, true, 3},
        {-2.5, true, -3},
        {0.49, true, 0},
        {-0.5, true, -1},
        {2147483647.49, true, 2147483647},
        {-2147483647.49, true, -2147483647},
        {2147483647.5, false, 0},
        {-2147483647.5, false, 0},
        {3e9, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        EXPECT_EQ(meshview::round_real(c.value, out), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(out, c.rounded) << c.value;
        }
    }
}

}  // namespace
