// Where the drawing pass's keyboard tests fall in a row, found from the row's block work,
// against the countdown stepped pixel by pixel as the pass pixel by pixel steps it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "explorer/engine/row_colors.h"
#include "explorer/view_state.h"

namespace {

struct KeyTest {
    uint32_t column;
    int32_t countdown;  // before the tested pixel, or after the row's last
};

// The tests of a row pixel by pixel: one pixel begun counts one, then the keyboard is tested
// if the countdown has run out (and it starts again at 5000), then the pixel's iterations.
std::vector<KeyTest> stepped(const std::vector<uint16_t>& counts, int32_t countdown) {
    std::vector<KeyTest> tests;
    for (uint32_t column = 0; column < counts.size(); ++column) {
        if (--countdown < 0) {
            tests.push_back({column, countdown + 1});
            countdown = 5000;
        }
        countdown -= counts[column];
    }
    tests.push_back({static_cast<uint32_t>(counts.size()), countdown});
    return tests;
}

std::vector<KeyTest> found(const std::vector<uint16_t>& counts, uint16_t row, int32_t countdown) {
    const uint16_t width = static_cast<uint16_t>(counts.size());
    kalderon::finish_row(width, row, counts.data());
    std::vector<KeyTest> tests;
    uint16_t column = 0;
    for (;;) {
        column = kalderon::next_test(width, row, counts.data(), column, countdown);
        tests.push_back({column, countdown});
        if (column == width) return tests;
        countdown = 5000 - counts[column];
        ++column;
    }
}

void expect_same(const std::vector<KeyTest>& got, const std::vector<KeyTest>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].column, want[i].column) << "test " << i;
        EXPECT_EQ(got[i].countdown, want[i].countdown) << "test " << i;
    }
}

TEST(RowColors, TestsFallAtABlocksFirstAndLastPixel) {
    // No iterations: a countdown of n runs out at column n.
    const std::vector<uint16_t> none(200, 0);
    for (int32_t countdown : {-5, 0, 1, 62, 63, 64, 65, 127, 128, 129, 191, 199, 200, 5000}) {
        SCOPED_TRACE(countdown);
        expect_same(found(none, 3, countdown), stepped(none, countdown));
    }
    EXPECT_EQ(found(none, 3, 63)[0].column, 63u);
    EXPECT_EQ(found(none, 3, 64)[0].column, 64u);
}

TEST(RowColors, RandomRowsMatchTheSteppedCountdown) {
    std::mt19937 random(1861);
    const uint16_t widths[] = {1, 2, 63, 64, 65, 127, 128, 129, 320, 640, 1000, 1024, kalderon::kCoordinateSlots};
    for (int trial = 0; trial < 3000; ++trial) {
        const uint16_t width = widths[random() % std::size(widths)];
        const uint16_t row = static_cast<uint16_t>(random() % kalderon::kCoordinateSlots);
        // Rows of few iterations (tests far apart), of many (a test at nearly every pixel, the
        // countdown far below 0), and of both.
        const uint32_t most = std::vector<uint32_t>{0, 3, 40, 400, 32767}[random() % 5];
        std::vector<uint16_t> counts(width);
        for (uint16_t& n : counts) n = static_cast<uint16_t>(random() % 4 == 0 ? random() % 32768 : random() % (most + 1));
        const int32_t countdown = static_cast<int32_t>(random() % 37768) - 32768;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", width " << width << ", countdown " << countdown);
        expect_same(found(counts, row, countdown), stepped(counts, countdown));
        if (HasFailure()) return;
    }
}

}  // namespace
