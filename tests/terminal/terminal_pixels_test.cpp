// The pieces of pixel pictures and of smaller terminals that need no terminal: the size a
// screen is drawn at, the sixel images (decoded back), the terminal's answers, the rows in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/pixel_picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/text_rows.h"

namespace {

TEST(PixelPicture, SharpFillsTheSameAreaAndIntegerTakesWholeMultiples) {
    using host::ScaleMode;
    struct Row {
        int width, height, area_width, area_height;
        ScaleMode mode;
        host::PixelLayout want;
    };
    const Row rows[] = {
        // sharp: every mode fills the largest 4:3 area
        {640, 480, 720, 507, ScaleMode::sharp, {22, 0, 676, 507}},
        {320, 200, 720, 507, ScaleMode::sharp, {22, 0, 676, 507}},
        {640, 350, 720, 507, ScaleMode::sharp, {22, 0, 676, 507}},
        {1024, 768, 720, 507, ScaleMode::sharp, {22, 0, 676, 507}},
        {800, 600, 600, 507, ScaleMode::sharp, {0, 28, 600, 450}},
        // integer: whole multiples, as many rows as come nearest to 4:3
        {640, 480, 720, 507, ScaleMode::integer, {40, 13, 640, 480}},
        {640, 480, 1400, 1000, ScaleMode::integer, {60, 20, 1280, 960}},
        {320, 200, 720, 507, ScaleMode::integer, {40, 53, 640, 400}},  // 2 x 2, nearest to 4:3
        {640, 350, 720, 507, ScaleMode::integer, {40, 78, 640, 350}},
        {1024, 768, 720, 507, ScaleMode::integer, {22, 0, 676, 507}},  // none fits: 4:3 smaller
    };
    for (const Row& r : rows) {
        host::PixelLayout l = host::fit_pixels(r.width, r.height, r.area_width, r.area_height, r.mode);
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + " in " +
                     std::to_string(r.area_width) + " x " + std::to_string(r.area_height) +
                     (r.mode == ScaleMode::sharp ? " sharp" : " integer"));
        EXPECT_EQ(l.left, r.want.left);
        EXPECT_EQ(l.top, r.want.top);
        EXPECT_EQ(l.width, r.want.width);
        EXPECT_EQ(l.height, r.want.height);
    }
    EXPECT_EQ(host::fit_pixels(640, 480, 0, 0).width, 0);
    EXPECT_EQ(host::fit_pixels(0, 0, 640, 480).width, 0);
}

TEST(PixelPicture, EnlargedPixelsRepeatAndThinLinesSurviveMakingSmaller) {
    uint8_t palette[256][3] = {};
    palette[4][0] = 0xAA;  // red
    std::vector<uint8_t> small = {1, 2, 3, 4, 5, 6};  // 3 x 2
    std::vector<uint8_t> out;
    host::scale_indices(small.data(), 3, 2, palette, 6, 6, out);
    ASSERT_EQ(out.size(), 36u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out[static_cast<size_t>(y * 6 + x)], small[static_cast<size_t>((y / 3) * 3 + x / 2)])
                << x << "," << y;
    }
    // A red line one pixel wide on black, made a third as large, stays.
    std::vector<uint8_t> line(90 * 90, 0);
    for (int y = 0; y < 90; ++y) line[static_cast<size_t>(y * 90 + 44)] = 4;
    host::scale_indices(line.data(), 90, 90, palette, 30, 30, out);
    for (int y = 0; y < 30; ++y) EXPECT_EQ(out[static_cast<size_t>(y * 30 + 14)], 4) << y;
    // Made a little smaller (640 x 480 to 600 x 450, where blocks are of one or two pixels):
    // a line one pixel wide stays in every column and every row it may fall in.
    for (int at = 0; at < 640; ++at) {
        std::vector<uint8_t> across(640 * 480, 0), down(640 * 480, 0);
        for (int y = 0; y < 480; ++y) down[static_cast<size_t>(y * 640 + at)] = 4;
        if (at < 480) std::fill(across.begin() + at * 640, across.begin() + (at + 1) * 640, 4);
        host::scale_indices(down.data(), 640, 480, palette, 600, 450, out);
        int shown = 0;
        for (int x = 0; x < 600; ++x) shown += out[static_cast<size_t>(200 * 600 + x)] == 4;
        EXPECT_EQ(shown, 1) << "column " << at;
        if (at >= 480) continue;
        host::scale_indices(across.data(), 640, 480, palette, 600, 450, out);
        shown = 0;
        for (int y = 0; y < 450; ++y) shown += out[static_cast<size_t>(y * 600 + 300)] == 4;
        EXPECT_EQ(shown, 1) << "row " << at;
    }
}

TEST(PixelPicture, FewerColourRegistersKeepTheCommonColoursAndTakeTheNearest) {
    uint8_t palette[256][3] = {};
    palette[1][0] = 200;             // kept: most pixels
    palette[2][1] = 200;             // kept
    palette[3][0] = 190;             // nearest is 1
    palette[4][1] = 180, palette[4][0] = 10;  // nearest is 2
    std::vector<uint8_t> pixels = {1, 1, 1, 2, 2, 3, 4, 0, 0, 0, 0};
    std::vector<uint8_t> limited = pixels;
    host::limit_colours(limited, palette, 3);
    EXPECT_EQ(limited, (std::vector<uint8_t>{1, 1, 1, 2, 2, 1, 2, 0, 0, 0, 0}));
    limited = pixels;
    host::limit_colours(limited, palette, 5);  // room for all
    EXPECT_EQ(limited, pixels);
}

// A decoder of the sixel images the encoder writes: colours by register, bands, runs.
struct Decoded {
    int width = 0, height = 0;
    std::vector<int> pixels;  // register numbers, -1 where nothing was painted
    int colours[256][3] = {};
};
Decoded decode_sixel(const std::string& s) {
    Decoded d;
    size_t i = s.find('q');
    EXPECT_EQ(s.rfind("\x1bP", 0), 0u);
    EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
    ++i;
    auto number = [&]() {
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        return v;
    };
    int x = 0, band = 0, colour = 0;
    while (i < s.size() - 2) {
        const char c = s[i];
        if (c == '"') {
            ++i;
            number(), ++i, number(), ++i;
            d.width = number(), ++i;
            d.height = number();
            d.pixels.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), -1);
        } else if (c == '#') {
            ++i;
            colour = number();
            if (i < s.size() && s[i] == ';') {
                ++i;
                number(), ++i;
                for (int k = 0; k < 3; ++k) {
                    d.colours[colour][k] = number();
                    if (k < 2) ++i;
                }
            }
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else {
            int count = 1;
            if (c == '!') {
                ++i;
                count = number();
            }
            const int bits = s[i++] - '?';
            for (int k = 0; k < count; ++k, ++x) {
                for (int r = 0; r < 6; ++r) {
                    const int y = band * 6 + r;
                    if ((bits >> r) & 1) {
                        EXPECT_TRUE(x < d.width && y < d.height) << x << "," << y;
                        if (x < d.width && y < d.height) {
                            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(d.width) + static_cast<size_t>(x);
                            d.pixels[at] = colour;
                        }
                    }
                }
            }
        }
    }
    return d;
}

// Every pixel in its colour, the colours in per cent, the registers numbered from 0 (so that
// a terminal of 16 registers takes a picture of 16 colours from a palette of 256).
TEST(SixelEncoder, EveryPixelInItsColourAndTheColoursInPerCent) {
    // Colours whose per cent values tell them apart.
    uint8_t palette[256][3] = {};
    for (int c = 0; c < 256; ++c) {
        palette[c][0] = static_cast<uint8_t>((c % 16) * 17);
        palette[c][1] = static_cast<uint8_t>((c / 16) * 17);
        palette[c][2] = 0xAA;
    }
    auto percent = [&](int c, int k) { return (palette[c][k] * 100 + 127) / 255; };
    std::mt19937 rng(3);
    // Sizes that end inside a band, runs long and short, and many colours in one band.
    for (auto [w, h, colours] : {std::tuple{13, 10, 4}, std::tuple{640, 7, 16}, std::tuple{40, 12, 256}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] =
                (i / 9) % 3 == 0 ? uint8_t{2} : static_cast<uint8_t>(rng() % static_cast<uint32_t>(colours));  // runs of 2
        }
        std::string out;
        host::encode_sixel(pixels.data(), w, h, palette, out);
        Decoded d = decode_sixel(out);
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int r = d.pixels[i];
            ASSERT_TRUE(r >= 0 && r < colours) << "pixel " << i << " of " << w << " x " << h << ": register " << r;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(d.colours[r][k], percent(pixels[i], k)) << "pixel " << i << " of " << w << " x " << h;
            }
        }
        EXPECT_EQ(percent(2, 0), 13);  // 34 of 255 is 13.3 per cent
        EXPECT_EQ(percent(2, 2), 67);
    }
}

TEST(TerminalAnswers, SixelKittyAndTheTextAreaAmongKeys) {
    struct Row {
        std::string bytes;
        bool primary, sixel, kitty;
        int width, height;
        std::string rest;
        bool cut_short = false;  // an answer cut off at the end waits for its rest
    };
    const Row rows[] = {
        {"\x1b[?62;4;6;22c", true, true, false, 0, 0, ""},
        {"\x1b[?1;2c", true, false, false, 0, 0, ""},
        {"\x1b[?64;14;4c", true, true, false, 0, 0, ""},
        {"\x1b_Gi=31;OK\x1b\\\x1b[4;480;640t\x1b[?62c", true, false, true, 640, 480, ""},
        {"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62c", true, false, false, 0, 0, ""},
        // Keys typed meanwhile stay, in order; an answer not yet whole waits.
        {"a\x1b[A\x1b[?62;4c", true, true, false, 0, 0, "a\x1b[A"},
        {"b\x1b[?62;4", false, false, false, 0, 0, "b\x1b[?62;4", true},
        {"c\x1b_Gi=31;O", false, false, false, 0, 0, "c\x1b_Gi=31;O", true},
        {"\x1b", false, false, false, 0, 0, "\x1b"},  // a lone Esc is a key
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> bytes(r.bytes.begin(), r.bytes.end());
        host::TerminalAnswers a;
        const bool cut_short = host::take_terminal_answers(bytes, a);
        EXPECT_EQ(cut_short, r.cut_short) << r.bytes.substr(1);
        EXPECT_EQ(a.primary, r.primary) << r.bytes.substr(1);
        EXPECT_EQ(a.sixel, r.sixel) << r.bytes.substr(1);
        EXPECT_EQ(a.kitty, r.kitty) << r.bytes.substr(1);
        EXPECT_EQ(a.text_width, r.width) << r.bytes.substr(1);
        EXPECT_EQ(a.text_height, r.height) << r.bytes.substr(1);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), r.rest) << r.bytes.substr(1);
    }
    // The sixel colour registers; a refusal (status 3) tells none.
    for (auto [answer, registers] : {std::pair{"\x1b[?1;0;16S\x1b[?62;4c", 16}, std::pair{"\x1b[?1;3;0S\x1b[?62;4c", 0}}) {
        std::string text = answer;
        std::vector<uint8_t> bytes(text.begin(), text.end());
        host::TerminalAnswers a;
        host::take_terminal_answers(bytes, a);
        EXPECT_EQ(a.colour_registers, registers) << text.substr(1);
        EXPECT_TRUE(a.primary && a.sixel && bytes.empty()) << text.substr(1);
    }
    // The largest sixel image, beside the registers; a refusal tells none.
    struct Largest {
        const char* answer;
        int width, height;
    };
    for (const Largest& l : {Largest{"\x1b[?1;0;16S\x1b[?2;0;1000;1000S\x1b[?62;4c", 1000, 1000},
                             Largest{"\x1b[?2;3;0S\x1b[?62;4c", 0, 0}}) {
        std::string text = l.answer;
        std::vector<uint8_t> bytes(text.begin(), text.end());
        host::TerminalAnswers a;
        host::take_terminal_answers(bytes, a);
        EXPECT_EQ(a.sixel_width, l.width) << text.substr(1);
        EXPECT_EQ(a.sixel_height, l.height) << text.substr(1);
        EXPECT_TRUE(a.primary && a.sixel && bytes.empty()) << text.substr(1);
    }
}

TEST(TextRows, LastRowsHiddenUnlessTheCursorIsThere) {
    struct Row {
        int lines, cursor, want;
    };
    const Row rows[] = {
        {25, 24, 0},  // all fit
        {24, -1, 0},  // no cursor: the last row hidden
        {24, 23, 0},
        {24, 24, 1},  // the cursor on the last row
        {24, 0, 0},   // and back on the first
        {20, 22, 3},
        {16, 24, 9},
        {16, 30, 0},  // no such row
    };
    for (const Row& r : rows) {
        EXPECT_EQ(host::choose_first_row(r.lines, r.cursor), r.want) << r.lines << " lines, cursor " << r.cursor;
    }
}

}  // namespace
