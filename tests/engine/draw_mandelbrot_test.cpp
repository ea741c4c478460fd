// The drawing pass: counts and colours of single points, the pass's own rules (limits, early
// stop, pixel index, poll cadence) and whole pictures against the plain reference.
#include <gtest/gtest.h>

#include "engine_machine.h"
#include "explorer/engine/count_rows.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/engine/escape_count.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/engine/zoom_box.h"
#include "explorer/view_state.h"
#include "pc/model/display.h"
#include "pc/bios.h"
#include "reference_pass.h"

using namespace enginetest;

namespace {

// The colours follow one rule: a count above 0 and below the limit gives count mod colours, and a
// count of 0 or of the limit gives 1. The count 4 therefore gives 0 with 2 colours but 4 with 16
// or 256.
struct PointCase {
    const char* name;
    int32_t x0, y0;  // raw fixed point
    int count;       // with a limit of 150
    uint8_t color2, color16, color256;
};

// Draws a 2 x 1 picture of the point c with `colors` colours; returns the left pixel.
uint8_t draw_point(int32_t x0, int32_t y0, uint16_t colors) {
    // This comes first because it also sets the size and colour count that the next lines replace.
    // The iteration limit is not set here; the caller must have done it.
    use_screen(kLinear320x200);
    kalderon::screen_width = 2;
    kalderon::screen_height = 1;
    kalderon::color_count = colors;
    kalderon::column_x[0] = kalderon::column_x[1] = x0;
    kalderon::row_y[0] = y0;
    EXPECT_EQ(kalderon::draw_mandelbrot(), 0);
    return pixel_at(0, 3);
}

// The count of one point through each way the engine has of working it out.
void expect_engine_counts(int32_t x0, int32_t y0, int want) {
    EXPECT_EQ(kalderon::escape_count(x0, y0, 150), want) << "escape_count";
    const int32_t columns[1] = {x0};
    const int32_t rows[1] = {y0};
    // No count can reach 0xFFFF under a limit of 150, so a kernel that writes nothing fails the
    // check.
    uint16_t count = 0xFFFF;
    kalderon::count_rows_plain({columns, rows, 1, 0, 1, 150, &count});
    EXPECT_EQ(count, want) << "plain rows";
    int kernels = 0;
    const kalderon::NamedKernel* kernel = kalderon::kernels_here(kernels);
    for (int i = 0; i < kernels; ++i) {
        count = 0xFFFF;
        // One pixel is fewer than a lane kernel works on at once, so this also tries a stretch
        // that fills no full set of lanes.
        kernel[i].count_rows({columns, rows, 1, 0, 1, 150, &count});
        EXPECT_EQ(count, want) << kernel[i].name;
    }
}

TEST(DrawMandelbrot, PointsCountAndColour) {
    // 1.0 in the raw format, the same scale as fixed(). The int32_t range thus covers -4 to just
    // under 4, and 2 * one still fits.
    const int32_t one = 1 << 29;
    // A count is the number of steps from z = c until the bound is reached. For c = 0.5 the values
    // run 0.5, 0.75, 1.0625, 1.63, 3.15, which is four steps; c = -2 starts on the bound and
    // counts 0. For the smallest raw values the two squares add up to 2^63, one more than int64_t
    // holds.
    const PointCase cases[] = {
        {"c = 0", 0, 0, 150, 1, 1, 1},
        {"c = 0.25", one / 4, 0, 150, 1, 1, 1},
        {"c = i", 0, one, 150, 1, 1, 1},
        {"c = -2: |x| = 2 escapes at once", -2 * one, 0, 0, 1, 1, 1},
        {"c = 1", one, 0, 1, 1, 1, 1},
        {"c = 0.5", one / 2, 0, 4, 0, 4, 4},
        {"c = 2i: |y| = 2 escapes at once", 0, 2 * one, 0, 1, 1, 1},
        {"c = -1.5 + 1.5i: |c|^2 = 4.5", -(one / 2) * 3, (one / 2) * 3, 0, 1, 1, 1},
        // x^2 + y^2 exactly 4 in raw units after the first step, then one unit below it.
        {"on the bound of the sum", 536870915, 929887695, 0, 1, 1, 1},
        {"just inside the bound", 536870915, 929887694, 1, 1, 1, 1},
        {"c = -1.75", -(one / 4) * 7, 0, 150, 1, 1, 1},
        {"largest raw values", INT32_MAX, INT32_MAX, 0, 1, 1, 1},
        {"smallest raw values", INT32_MIN, INT32_MIN, 0, 1, 1, 1},
    };
    kalderon::iteration_limit = 150;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the table against the reference first, so a wrong row here can be told from a
        // wrong engine.
        EXPECT_EQ(reference_count(c.x0, c.y0, 150), c.count);
        expect_engine_counts(c.x0, c.y0, c.count);
        EXPECT_EQ(draw_point(c.x0, c.y0, 2), c.color2);
        EXPECT_EQ(draw_point(c.x0, c.y0, 16), c.color16);
        EXPECT_EQ(draw_point(c.x0, c.y0, 256), c.color256);
    }
}

TEST(DrawMandelbrot, LimitOfOneOrLessIteratesNothing) {
    for (int16_t limit : std::initializer_list<int16_t>{1, 0, -1, -32768}) {
        SCOPED_TRACE(limit);
        use_screen(kLinear320x200);
        set_view(-2.0, 1.0, -1.5, 1.5);
        // Set again on each turn, because the pass writes the raised limit back to this global.
        kalderon::iteration_limit = limit;
        EXPECT_EQ(kalderon::draw_mandelbrot(), 0);
        EXPECT_EQ(kalderon::iteration_limit, 1);
        // With a limit of 1 no count lies strictly between 0 and the limit, so every pixel gets
        // colour 1. The steps of 997 end at 63808, hence the separate look at the last pixel.
        for (uint32_t i = 0; i < 64000; i += 997) ASSERT_EQ(pixel_at(i, 3), 1) << i;
        EXPECT_EQ(pixel_at(63999, 3), 1);
    }
    kalderon::iteration_limit = 150;
}

TEST(DrawMandelbrot, FullPassEndsOnTheLastPixel) {
    use_screen(kLinear320x200);
    set_view(-2.0, 1.0, -1.5, 1.5);
    kalderon::iteration_limit = 150;
    // A value other than 0, so that the check below shows the pass resets it.
    kalderon::outline_count = 7;
    EXPECT_EQ(kalderon::draw_mandelbrot(), 0);
    // 320 * 200 - 1: the index stays on the last pixel and does not move one past it.
    EXPECT_EQ(kalderon::pixel_index, 63999u);
    EXPECT_EQ(kalderon::outline_count, 0);
    EXPECT_EQ(kalderon::write_pixel, kalderon::linear_write_pixel);
}

TEST(DrawMandelbrot, KeyWaitingAtTheStartDrawsNothingAndStaysInTheBuffer) {
    for (const Screen& s : {kLinear320x200, kPlanar640x480, kBios1024x768}) {
        use_screen(s);
        set_view(-2.0, 1.0, -1.5, 1.5);
        kalderon::iteration_limit = 0;  // stopped before any pixel: the limit stays as it was
        clear_keys();
        ASSERT_TRUE(pc::push_key(pc::machine(), 0x4900));  // PageUp
        EXPECT_EQ(kalderon::draw_mandelbrot(), 1);
        EXPECT_EQ(kalderon::pixel_index, 0u);
        EXPECT_EQ(kalderon::iteration_limit, 0);
        // The pass only tests for the key and leaves it for its caller to read.
        EXPECT_EQ(keys_waiting(), 1);
        EXPECT_EQ(pixel_at(0, s.access_method), 0);
        // A key left behind would stop the next test's pass at its first poll.
        clear_keys();
    }
    kalderon::iteration_limit = 150;
}

TEST(DrawMandelbrot, PlanarPassLeavesTheControllerAtItsDefaults) {
    use_screen(kPlanar640x480);
    set_view(-2.0, 1.0, -1.5, 1.5);
    kalderon::iteration_limit = 150;
    EXPECT_EQ(kalderon::draw_mandelbrot(), 0);
    const pc::GraphicsController& gc = test_machine().gc;
    // Bit mask, function select and enable set/reset. With a narrower mask left in register 8,
    // later writes would change only some of the eight pixels in a byte.
    EXPECT_EQ(gc.reg[8], 0xFF);
    EXPECT_EQ(gc.reg[3], 0x00);
    EXPECT_EQ(gc.reg[1], 0x00);
}

// Whole pictures of the engine against the reference, with the polls and the stop pixel.
struct ViewCase {
    const char* name;
    double xmin, xmax, ymin, ymax;
    int16_t limit;
};

// With a limit of 2 the only count between 0 and the limit is 1, so the last view is colour 1
// throughout and mainly compares the polls. The view with equal edges relies on set_view raising
// its steps to one raw unit.
const ViewCase kViews[] = {
    {"full set", -2.0, 1.0, -1.5, 1.5, 150},
    {"boundary", -0.7487, -0.7467, 0.0997, 0.1012, 150},
    {"seahorse valley", -0.80, -0.70, 0.05, 0.15, 150},
    {"outside the bounds", 1.5, 3.9, -1.9, 1.9, 150},
    {"below the resolution", -0.75, -0.75, 0.1, 0.1, 150},
    {"two iterations", -2.0, 1.0, -1.5, 1.5, 2},
};

void expect_picture(const ReferencePass& want, uint16_t method) {
    EXPECT_EQ(kalderon::pixel_index, want.last_index);
    for (uint32_t i = 0; i < want.colors.size(); ++i) {
        // Ends at the first wrong pixel instead of reporting thousands. It returns from this
        // helper only; the calling test goes on.
        ASSERT_EQ(pixel_at(i, method), want.colors[i]) << "pixel " << i;
    }
}

TEST(DrawMandelbrot, WholePicturesMatchThePlainReference) {
    const Screen screens[] = {kLinear320x200, kPlanar640x480, {0x0037, 400, 300, 1, 16}};
    for (const Screen& s : screens) {
        for (const ViewCase& v : kViews) {
            SCOPED_TRACE(testing::Message() << v.name << ", method " << s.access_method);
            use_screen(s);
            set_view(v.xmin, v.xmax, v.ymin, v.ymax);
            kalderon::iteration_limit = v.limit;
            // Takes the view, size and limit from the globals, so it must follow the lines that
            // set them.
            const ReferencePass want = reference_pass(0);
            // Stop number 0 never matches a poll, so this only records them.
            PollWatch watch(0);
            EXPECT_EQ(kalderon::draw_mandelbrot(), 0);
            EXPECT_EQ(watch.polls(), want.polls);
            expect_picture(want, s.access_method);
        }
    }
}

TEST(DrawMandelbrot, KeyAtALaterPollStopsBeforeThatPixel) {
    use_screen(kPlanar640x480);
    set_view(-2.0, 1.0, -1.5, 1.5);
    kalderon::iteration_limit = 150;
    for (uint64_t stop_at : std::initializer_list<uint64_t>{2, 3, 50, 400}) {
        SCOPED_TRACE(stop_at);
        // Setting the mode again blanks the last turn's picture, so pixels not reached read as 0.
        // The size is unchanged, so the view set above still holds.
        use_screen(kPlanar640x480);
        clear_keys();
        const ReferencePass want = reference_pass(stop_at);
        ASSERT_EQ(want.result, 1);
        {
            // The block ends the watch, and with it the host thread, before the picture and the
            // key buffer are examined.
            PollWatch watch(stop_at);
            EXPECT_EQ(kalderon::draw_mandelbrot(), 1);
            EXPECT_EQ(watch.polls(), want.polls);
        }
        expect_picture(want, 2);
        EXPECT_EQ(pixel_at(want.last_index, 2), 0);  // the pixel in hand is not drawn
        EXPECT_EQ(keys_waiting(), 1);
        // The bit mask must be back at its default after an early stop too, not only after a full
        // pass.
        EXPECT_EQ(test_machine().gc.reg[8], 0xFF);
    }
    clear_keys();
}

TEST(DrawMandelbrot, ColourRuleOverAWholePicture) {
    // 256 colours: only 1 to 149 appear; 16 colours: counts 16, 32, ... give colour 0.
    use_screen(kLinear320x200);
    set_view(-2.0, 1.0, -1.5, 1.5);
    kalderon::iteration_limit = 150;
    ASSERT_EQ(kalderon::draw_mandelbrot(), 0);
    bool seen[256] = {};
    for (uint32_t i = 0; i < 64000; ++i) seen[pixel_at(i, 3)] = true;
    // Counts 1 to 149 are below 256 and stay as they are, while 0 and 150 become 1, so colour 0
    // cannot occur.
    EXPECT_FALSE(seen[0]);
    for (int c = 150; c < 256; ++c) EXPECT_FALSE(seen[c]) << c;
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[100]);

    // The same mode and size with fewer colours, so column_x and row_y remain valid.
    use_screen({0x0013, 320, 200, 3, 16});
    ASSERT_EQ(kalderon::draw_mandelbrot(), 0);
    int zero_pixels = 0;
    for (uint32_t i = 0; i < 64000; ++i) {
        const int n = reference_count(kalderon::column_x[i % 320], kalderon::row_y[i / 320], 150);
        // A count of 32 gives 32 mod 16 = 0 and so colour 0. A count of 0 also divides evenly but
        // is drawn as 1, so it is left out.
        if (n % 16 == 0 && n != 0 && n != 150) {
            ASSERT_EQ(pixel_at(i, 3), 0) << i;
            ++zero_pixels;
        }
        ASSERT_LT(pixel_at(i, 3), 16);
    }
    // Without this the loop would pass even if no pixel had such a count.
    EXPECT_GT(zero_pixels, 0);
}

}  // namespace
