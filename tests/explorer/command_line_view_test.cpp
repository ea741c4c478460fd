#include "explorer/command_line_view.h"

#include <gtest/gtest.h>

#include "explorer/current_view.h"

namespace kalderon {
namespace {

TEST(CommandLineView, ReadsRangesReplacementsAndTheWidening) {
    struct Case {
        const char* args[4];
        int32_t xmin, xmax, ymin, ymax;
    };
    constexpr int32_t one = kFixedOne;
    const Case cases[] = {
        {{"-0.75", "-0.74", "0.1", "0.11"}, -402653184, -397284374, 53686991, 59055800},
        // Bounds are inside their ranges; xmax and ymin are widened by 100 units.
        {{"-2", "1", "-1.5", "1.5"}, -2 * one, one + 100, -3 * (one / 2) - 100, 3 * (one / 2)},
        // Letters read as 0.0, which lies in every range.
        {{"abc", "x", "", "--1"}, 0, 100, -100, 0},
        // A second argument of 5 is replaced by 1.0; the others stay.
        {{"-1", "5", "-1", "1"}, -one, one + 100, -one - 100, one},
        // Every value outside its range gets its own default.
        {{"1.0000001", "-2.5", "1.6", "-7e3"}, -2 * one, one + 100, -3 * (one / 2) - 100,
         3 * (one / 2)},
        // Leading blanks, a sign, exponents, and text after the number.
        {{"  -0.5", "5e-1", "0.25junk", "+.75"}, -one / 2, one / 2 + 100, one / 4 - 100,
         3 * (one / 4)},
        // Infinities and NaN are no decimal numbers: they read as 0.0, which every range holds.
        {{"nan", "inf", "-inf", "NAN(1)"}, 0, 100, -100, 0},
        // Hexadecimal stops at the x; an exponent without digits is no part of the number.
        {{"0x0.8", "0x1p-1", "1e", "-1E+"}, 0, 100, one - 100, -one},
        // White space of every kind before the number; a point alone is no number.
        {{"\t\n\v\f\r 0.5", ".", "-.", "5."}, one / 2, 100, -100, 3 * (one / 2)},
        // An exponent too large gives an infinity, outside its range; one too small gives 0.
        {{"1e999", "-1e999", "1e-999", ".5e1"}, -2 * one, one + 100, -100, 3 * (one / 2)},
        // Reversed edges are taken as given.
        {{"0.5", "-0.5", "1", "-1"}, one / 2, -one / 2 + 100, one - 100, -one},
    };
    for (const Case& c : cases) {
        set_default_view();
        set_command_line_view(c.args);
        EXPECT_EQ(xmin, c.xmin) << c.args[0];
        EXPECT_EQ(xmax, c.xmax) << c.args[1];
        EXPECT_EQ(ymin, c.ymin) << c.args[2];
        EXPECT_EQ(ymax, c.ymax) << c.args[3];
    }
}

TEST(CommandLineView, DefaultViewIsTheWholeSetUnwidened) {
    set_default_view();
    EXPECT_EQ(xmin, -1073741824);
    EXPECT_EQ(xmax, 536870912);
    EXPECT_EQ(ymin, -805306368);
    EXPECT_EQ(ymax, 805306368);
}

}  // namespace
}  // namespace kalderon
