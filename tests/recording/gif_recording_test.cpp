// The GIF recording of screen snapshots: frames, delays, sizes and colours, read back with giflib.
#include "host/gif_recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include <gif_lib.h>

#include "gif_file.h"
#include "pc/model/render.h"
#include "tests/support/pcrun_test.h"

namespace {

using rectest::GifFile;
using rectest::read_gif;

constexpr uint64_t kMs = 1000000;
// Integer division gives 16666666 ns, so six frames are 99999996 ns, which still rounds to 10
// hundredths.
constexpr uint64_t kFrame = 1000000000ull / 60;

// A graphics screen of the given size and colours, its pixels a pattern of `seed`.
std::unique_ptr<pc::Screen> graphics(int w, int h, int colors, int seed) {
    // The seed shifts every pixel by 5 modulo the number of colours. Pixel 0 of a 16-colour screen
    // is 5, 10 and 15 for seeds 1, 2 and 3, so those pictures differ everywhere, while equal
    // arguments give identical ones. The palette depends only on the number of colours, so two
    // seeds share it.
    auto s = std::make_unique<pc::Screen>();
    s->text = false;
    s->width = w;
    s->height = h;
    s->colors = colors;
    for (int i = 0; i < colors; ++i) {
        s->palette[i][0] = static_cast<uint8_t>(i);
        s->palette[i][1] = static_cast<uint8_t>(255 - i);
        s->palette[i][2] = static_cast<uint8_t>(i * 7);
    }
    for (int i = 0; i < w * h; ++i) s->pixels[i] = static_cast<uint8_t>((i / 3 + seed * 5 + i / w) % colors);
    return s;
}

// The colour text screen with a line of text and a visible cursor.
std::unique_ptr<pc::Screen> text(const char* line) {
    // Mode and size are left as a new Screen has them; the tests count on 640 x 400.
    auto s = std::make_unique<pc::Screen>();
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = pc::text_colour(i);
        s->palette[i][0] = static_cast<uint8_t>(c >> 16);
        s->palette[i][1] = static_cast<uint8_t>(c >> 8);
        s->palette[i][2] = static_cast<uint8_t>(c);
    }
    for (int row = 0; row < pc::kTextRows; ++row)
        for (int col = 0; col < pc::kTextColumns; ++col) {
            // Each cell is a character byte followed by its attribute byte, hence col * 2. Row 0
            // gets another attribute than the rest, so more than one pair of colours is drawn.
            s->cells[row][col * 2] = ' ';
            s->cells[row][col * 2 + 1] = static_cast<uint8_t>(row == 0 ? 0x1E : 0x07);
        }
    // The line has to fit in kTextColumns, as nothing here cuts it off.
    for (int col = 0; line[col] != '\0'; ++col) s->cells[0][col * 2] = static_cast<uint8_t>(line[col]);
    s->cursor = {3, 2, 14, 15, true, 14, 15};
    return s;
}

// Gives each test a recorder writing to a file in a temporary directory. A test adds pictures with
// rising times in nanoseconds, then calls finish once to end the recording and read the file back.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = pctest::make_temp_dir() + "/rec.gif";
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd_, 0);
        rec_ = std::make_unique<host::GifRecording>(fd_, path_);
    }
    // end_ns is when the last picture stops being shown, which sets the last frame's delay. The
    // file is read only after the recorder's own finish, since the recording is complete only
    // then.
    GifFile finish(uint64_t end_ns) {
        std::string error;
        EXPECT_TRUE(rec_->finish(end_ns, error)) << error;
        GifFile f = read_gif(path_);
        EXPECT_TRUE(f.ok) << f.error;
        return f;
    }
    // The expected picture, rendered with the cursor on. It has the picture's own size, so it can
    // be compared with a whole GIF canvas only if the two sizes agree.
    static std::vector<uint8_t> indices(const pc::Screen& s) {
        std::vector<uint8_t> out(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
        pc::render_indices(s, out.data(), true);
        return out;
    }
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<host::GifRecording> rec_;
};

TEST_F(Recording, UnchangedPicturesLengthenTheFrameAndDelaysFollowTheRunningTime) {
    auto a = graphics(320, 200, 16, 1), b = graphics(320, 200, 16, 2), c = graphics(320, 200, 16, 3);
    rec_->add(*a, 1000 * kMs);  // the first picture is time zero
    rec_->add(*a, 1000 * kMs + kFrame);
    rec_->add(*b, 1000 * kMs + 2 * kFrame);
    rec_->add(*b, 1000 * kMs + 3 * kFrame);
    rec_->add(*c, 1000 * kMs + 4 * kFrame);
    const GifFile f = finish(1000 * kMs + 6 * kFrame);
    ASSERT_EQ(f.frames.size(), 3u);
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_TRUE(f.loops_forever);
    // 2/60 s each, in hundredths rounded on the running time: 3.33 -> 3, 6.67 -> 7, 10.
    EXPECT_EQ(f.frames[0].delay_cs, 3);
    EXPECT_EQ(f.frames[1].delay_cs, 4);
    EXPECT_EQ(f.frames[2].delay_cs, 3);
    const pc::Screen* pictures[] = {a.get(), b.get(), c.get()};
    for (int i = 0; i < 3; ++i) {
        const rectest::GifFrame& g = f.frames[static_cast<size_t>(i)];
        // g.indices is the canvas after the frame, so the comparison holds even though later
        // frames store only changes.
        EXPECT_EQ(g.indices, indices(*pictures[i])) << i;
        EXPECT_EQ(g.disposal, DISPOSE_DO_NOT);
        // The first frame is whole; the others hold what changed, over a transparent 16.
        ASSERT_EQ(g.colours.size(), i == 0 ? 16u : 32u);
        EXPECT_EQ(g.transparent, i == 0 ? -1 : 16);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(g.colours[static_cast<size_t>(k)][0], pictures[i]->palette[k][0]);
            EXPECT_EQ(g.colours[static_cast<size_t>(k)][2], pictures[i]->palette[k][2]);
        }
    }
}

TEST_F(Recording, AFrameHoldsTheRectangleThatChanged) {
    auto a = graphics(640, 480, 16, 1);
    auto b = graphics(640, 480, 16, 1);
    // The line covers x 100 to 199 in row 300, and the single pixel below it is in row 310. The
    // smallest rectangle around both is 100 wide and 300 to 310 inclusive, 11 rows, high.
    for (int x = 100; x < 200; ++x) b->pixels[300 * 640 + x] = 15;  // a line
    b->pixels[310 * 640 + 150] = 14;
    auto c = graphics(640, 480, 256, 1);  // 256 colours leave no room for a transparent one
    auto d = graphics(640, 480, 256, 1);
    // The pattern has 55 at this place, so the pixel really changes.
    d->pixels[5 * 640 + 7] = 200;
    rec_->add(*a, 0);
    rec_->add(*b, 100 * kMs);
    rec_->add(*c, 200 * kMs);
    rec_->add(*d, 300 * kMs);
    const GifFile f = finish(400 * kMs);
    ASSERT_EQ(f.frames.size(), 4u);
    const rectest::GifFrame& g = f.frames[1];
    EXPECT_EQ(g.left, 100);
    EXPECT_EQ(g.top, 300);
    EXPECT_EQ(g.width, 100);
    EXPECT_EQ(g.height, 11);
    EXPECT_EQ(g.indices, indices(*b));
    EXPECT_EQ(f.frames[2].width, 640);  // other colours: a whole frame
    EXPECT_EQ(f.frames[2].height, 480);
    EXPECT_EQ(f.frames[2].indices, indices(*c));
    EXPECT_EQ(f.frames[3].transparent, -1);
    EXPECT_EQ(f.frames[3].left, 7);
    EXPECT_EQ(f.frames[3].top, 5);
    // A product of 1 means that the frame is a single pixel.
    EXPECT_EQ(f.frames[3].width * f.frames[3].height, 1);
    EXPECT_EQ(f.frames[3].indices, indices(*d));
}

TEST_F(Recording, AChangedPaletteIsANewFrame) {
    auto a = graphics(64, 48, 256, 1);
    auto b = graphics(64, 48, 256, 1);
    // The entry was 255 - 200 = 55. The pixels stay equal, so a recorder that compared only them
    // would take both pictures for one.
    b->palette[200][1] = 1;
    rec_->add(*a, 0);
    rec_->add(*b, 100 * kMs);
    const GifFile f = finish(200 * kMs);
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[0].indices, f.frames[1].indices);
    EXPECT_EQ(f.frames[1].colours[200][1], 1);
    EXPECT_EQ(f.frames[0].delay_cs, 10);
}

TEST_F(Recording, APictureShownLessThanTwoHundredthsGivesWayToTheNext) {
    auto a = graphics(64, 48, 16, 1), b = graphics(64, 48, 16, 2), c = graphics(64, 48, 16, 3);
    rec_->add(*a, 0);
    rec_->add(*b, 10 * kMs);  // a was shown 1/100 s: b takes its place from 0
    rec_->add(*c, 50 * kMs);
    const GifFile f = finish(51 * kMs);  // the last one is held at least 2/100 s
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[0].indices, indices(*b));
    // b runs from 0 to 50 ms, taking over the hundredth in which a was shown.
    EXPECT_EQ(f.frames[0].delay_cs, 5);
    EXPECT_EQ(f.frames[1].indices, indices(*c));
    // c was shown for 1 ms, which would round to no delay at all.
    EXPECT_EQ(f.frames[1].delay_cs, 2);
}

TEST_F(Recording, APictureHeldLongerThanOneDelayCanSayIsSplit) {
    auto a = graphics(16, 16, 2, 1), b = graphics(16, 16, 2, 2);
    rec_->add(*a, 0);
    // A GIF delay is a 16-bit number, at most 65535, so 70000 becomes 65535 + 4465 with the same
    // picture in both frames.
    rec_->add(*b, 700000 * kMs);  // 70000 hundredths
    const GifFile f = finish(700010 * kMs);
    ASSERT_EQ(f.frames.size(), 3u);
    EXPECT_EQ(f.frames[0].delay_cs, 65535);
    EXPECT_EQ(f.frames[1].delay_cs, 70000 - 65535);
    EXPECT_EQ(f.frames[1].indices, indices(*a));
    // The last picture lasted 10 ms, 1 hundredth, and is raised to the minimum of 2.
    EXPECT_EQ(f.frames[2].delay_cs, 2);
}

TEST_F(Recording, TheLargestPictureIsTheScreenAndSmallerOnesAreCentredOnBlack) {
    // The first picture is 400 rows high and the largest comes second, so the size of the GIF's
    // screen has to follow from all the pictures, not from the first.
    auto help = text("Hello");
    auto big = graphics(640, 480, 256, 4);
    auto small = graphics(320, 200, 16, 5);
    // No black in this one's 16 colours: the frame's table grows to 32 with black at 16.
    for (int i = 0; i < 16; ++i) small->palette[i][0] = static_cast<uint8_t>(10 + i);
    rec_->add(*help, 0);
    rec_->add(*big, 500 * kMs);
    rec_->add(*small, 1000 * kMs);
    auto small2 = graphics(320, 200, 16, 5);
    // The palette has to match too, or the frame would be a whole one for its new colours instead
    // of one pixel.
    std::memcpy(small2->palette, small->palette, sizeof small->palette);
    // Flipping the lowest bit turns 4 into 5, which is still one of the 16 colours.
    small2->pixels[10 * 320 + 20] ^= 1;  // what changed is placed where the picture is
    rec_->add(*small2, 1500 * kMs);
    const GifFile f = finish(2000 * kMs);
    ASSERT_EQ(f.frames.size(), 4u);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    // A 320 x 200 picture on 640 x 480 starts at (640 - 320) / 2 = 160 and (480 - 200) / 2 = 140,
    // so its pixel (20, 10) lands at (180, 150).
    EXPECT_EQ(f.frames[3].left, 160 + 20);
    EXPECT_EQ(f.frames[3].top, 140 + 10);
    EXPECT_EQ(f.frames[3].width * f.frames[3].height, 1);
    EXPECT_EQ(f.frames[3].indices[150 * 640 + 180], small2->pixels[10 * 320 + 20]);
    for (size_t i = 0; i < 640 * 480; ++i) {
        if (i != 150 * 640 + 180) {
            ASSERT_EQ(f.frames[3].indices[i], f.frames[2].indices[i]);
        }
    }
    // Each of these pictures differs from the one before in size or colours, so its frame covers
    // the whole screen, borders included.
    for (int k = 0; k < 3; ++k) {
        const auto& g = f.frames[static_cast<size_t>(k)];
        EXPECT_EQ(g.left, 0);
        EXPECT_EQ(g.top, 0);
        EXPECT_EQ(g.width, 640);
        EXPECT_EQ(g.height, 480);
    }
    // Text mode at its 640 x 400, cursor and all, 40 rows of black above and below.
    const std::vector<uint8_t> t = indices(*help);
    std::vector<uint32_t> rgb(640 * 400);
    pc::render_rgb(*help, rgb.data(), true);
    const rectest::GifFrame& g0 = f.frames[0];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = y >= 40 && y < 440;
            // In the border only the colour is checked; the index that gives black is left open
            // for this frame.
            ASSERT_EQ(g0.rgb(x, y), inside ? rgb[static_cast<size_t>((y - 40) * 640 + x)] : 0u) << x << "," << y;
            if (inside) {
                ASSERT_EQ(g0.indices[static_cast<size_t>(y * 640 + x)], t[static_cast<size_t>((y - 40) * 640 + x)]);
            }
        }
    EXPECT_EQ(f.frames[1].indices, indices(*big));
    const rectest::GifFrame& g2 = f.frames[2];
    ASSERT_EQ(g2.colours.size(), 32u);
    const std::vector<uint8_t> s = indices(*small);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 160 && x < 480 && y >= 140 && y < 340;
            // Indices 0 to 15 belong to the picture, so the border takes the first free one, 16.
            ASSERT_EQ(g2.indices[static_cast<size_t>(y * 640 + x)],
                      inside ? s[static_cast<size_t>((y - 140) * 320 + x - 160)] : 16)
                << x << "," << y;
        }
    // Shows that the table really has black at the border's index.
    EXPECT_EQ(g2.rgb(0, 0), 0u);
}

TEST_F(Recording, FailuresAreReported) {
    std::string error;
    EXPECT_FALSE(rec_->finish(0, error));  // nothing was shown
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;

    // On Linux this device opens normally but fails every write for lack of space.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    host::GifRecording onto_full(full, "/dev/full");
    auto a = graphics(64, 48, 16, 1);
    onto_full.add(*a, 0);
    // Cleared so that the message checked below can come only from the second recorder.
    error.clear();
    // Adding gives no result to check, so finish is where the caller has to learn of a failed
    // write.
    EXPECT_FALSE(onto_full.finish(kFrame, error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

// The recording's colour indices are the picture a .png shot shows.
TEST(RenderIndices, NameThePaletteColoursOfTheRgbPicture) {
    // Both cursor settings are tried, because the two renderers must agree on the cursor's pixels
    // as well.
    for (bool cursor : {false, true}) {
        auto s = text("Tekst \xB3\xDB");
        s->cells[5][10 * 2 + 1] = 0xCE;  // blink bit, shown steady
        std::vector<uint8_t> idx(640 * 400);
        std::vector<uint32_t> rgb(640 * 400);
        pc::render_indices(*s, idx.data(), cursor);
        pc::render_rgb(*s, rgb.data(), cursor);
        for (int i = 0; i < 640 * 400; ++i) {
            // Looking each index up in the palette has to give the very colour that render_rgb
            // produced, packed as 0x00RRGGBB.
            const uint8_t* p = s->palette[idx[static_cast<size_t>(i)]];
            ASSERT_EQ(rgb[static_cast<size_t>(i)], (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) << i;
        }
    }
    // A graphics screen's indices are its stored pixels unchanged, even with the cursor asked for.
    auto g = graphics(1024, 768, 256, 9);
    std::vector<uint8_t> idx(1024 * 768);
    pc::render_indices(*g, idx.data(), true);
    EXPECT_TRUE(std::equal(idx.begin(), idx.end(), g->pixels));
}

}  // namespace
