#include "host/recording_rules.h"

#include <gtest/gtest.h>

namespace {

using host::recording::Black;
using host::recording::black_of;

TEST(RecordingRules, TheBlackASmallerPictureIsCentredOn) {
    uint8_t palette[256][3] = {};
    for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(40 + i / 2);
    struct Case {
        int colors;
        int black_at;  // -1: no black in the palette
        Black want;
    };
    const Case cases[] = {
        {16, 5, {5, 16}},     // the table's own black
        {16, -1, {16, 32}},   // none: black added in a table twice as large
        {12, -1, {12, 16}},   // the table's room beyond the colours is black
        {256, -1, {0, 256}},  // full and without black: the darkest
        {256, 200, {200, 256}},
    };
    for (const Case& c : cases) {
        uint8_t p[256][3];
        for (int i = 0; i < 256; ++i) for (int k = 0; k < 3; ++k) p[i][k] = palette[i][k];
        if (c.black_at >= 0) p[c.black_at][0] = p[c.black_at][1] = p[c.black_at][2] = 0;
        const Black b = black_of(p, c.colors);
        EXPECT_EQ(b.index, c.want.index) << c.colors << " colours, black at " << c.black_at;
        EXPECT_EQ(b.table_size, c.want.table_size) << c.colors << " colours, black at " << c.black_at;
    }
}

TEST(RecordingRules, TimesInHundredthsAndPicturesThatGiveWay) {
    EXPECT_EQ(host::recording::centiseconds(14999999), 1u);
    EXPECT_EQ(host::recording::centiseconds(15000000), 2u);
    EXPECT_TRUE(host::recording::gives_way(10, 11));
    EXPECT_FALSE(host::recording::gives_way(10, 12));
    EXPECT_EQ(host::recording::held_at_end(10, 10), 2u);
    EXPECT_EQ(host::recording::held_at_end(10, 50), 40u);
    EXPECT_EQ(host::recording::centred(1024, 640), 192);
}

}  // namespace
