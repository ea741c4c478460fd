// pcrun --record: the GIF of a run, frame for frame the screenshots taken in the same run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gif_file.h"
#include "tests/support/pcrun_test.h"

namespace {

using pctest::run_pcrun;
using rectest::GifFile;
using rectest::read_gif;

std::string numbered(const std::string& dir, int n, const char* ending) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%03d%s", n, ending);
    return dir + name;
}

// Hundredths of a second at a time on the virtual clock, as the recording rounds it.
int cs_at(int frames, int looks) {
    const uint64_t ns = uint64_t(frames) * uint64_t{1000000000} / 60 + uint64_t(looks) * uint64_t{500000000};
    return static_cast<int>((ns + 5000000) / 10000000);
}

// 120 retrace starts of meshview's turning torus, a shot at each: the odd ones as colour
// indices (.pgm), the even ones as the picture (.png). meshview shows each turn for two
// retrace starts, so each frame of the recording is the picture of two shots.
TEST(RecordEndToEnd, MeshviewFramesAreTheShotsTakenAtTheSameRetraceStarts) {
    const std::string dir = pctest::make_temp_dir();
    std::string keys;
    for (int i = 1; i <= 120; ++i) keys += "frame:1 shot:" + numbered(dir, i, i % 2 ? ".pgm" : ".png") + " ";
    keys += "frame:1 Space";
    const pctest::RunResult r = run_pcrun(
        {"--keys", keys, "--shot", dir + "/end.png", "--record", dir + "/torus.gif"}, "meshview",
        {"torus.asc"}, pctest::bin_dir());
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

    const GifFile f = read_gif(dir + "/torus.gif");
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_TRUE(f.loops_forever);
    // 61 turns (the key comes at the 121st retrace start, the turn is shown to its end at the
    // 122nd) and the end screen.
    ASSERT_EQ(f.frames.size(), 62u);
    for (int k = 0; k < 60; ++k) {
        const rectest::GifFrame& g = f.frames[static_cast<size_t>(k)];
        const pctest::Pixels pgm = pctest::read_pgm(numbered(dir, 2 * k + 1, ".pgm"));
        ASSERT_EQ(g.indices, pgm.data) << "frame " << k;
        const rectest::RgbPicture png = rectest::read_png(numbered(dir, 2 * k + 2, ".png"));
        ASSERT_EQ(png.width, 640);
        for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(g.rgb(i % 640, i / 640), png.pixels[static_cast<size_t>(i)]) << k;
        if (k > 0) {
            EXPECT_NE(g.indices, f.frames[static_cast<size_t>(k - 1)].indices) << k;
        }
        // Each held two 60 Hz frames: 3.33 hundredths, rounded on the running time.
        EXPECT_EQ(g.delay_cs, cs_at(2 * k + 2, 0) - cs_at(2 * k, 0)) << k;
    }
    EXPECT_EQ(f.frames[60].delay_cs, cs_at(122, 0) - cs_at(120, 0));
    // The end screen, text mode, centred on black and held for a look (half a second).
    const rectest::GifFrame& end = f.frames[61];
    EXPECT_EQ(end.delay_cs, 50);
    const rectest::RgbPicture shot = rectest::read_png(dir + "/end.png");
    ASSERT_EQ(shot.height, 400);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = y >= 40 && y < 440;
            ASSERT_EQ(end.rgb(x, y), inside ? shot.pixels[static_cast<size_t>((y - 40) * 640 + x)] : 0u)
                << x << "," << y;
        }
    EXPECT_EQ(f.total_delay_cs(), cs_at(122, 0) + 50);
}

// kalderon waits for keys, never for a retrace: each picture it waits on is held half a second.
TEST(RecordEndToEnd, PicturesAProgramWaitsOnAreHeldForALook) {
    const std::string dir = pctest::make_temp_dir();
    const pctest::RunResult r = run_pcrun(
        {"--keys", "shot:" + dir + "/help.png F3 shot:" + dir + "/pic.pgm PgUp shot:" + dir + "/box.pgm Esc",
         "--record", dir + "/k.gif"},
        "kalderon");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const GifFile f = read_gif(dir + "/k.gif");
    ASSERT_TRUE(f.ok) << f.error;
    const pctest::Pixels pic = pctest::read_pgm(dir + "/pic.pgm");
    ASSERT_GE(f.frames.size(), 3u);
    EXPECT_EQ(f.width, std::max(640, pic.width));
    EXPECT_EQ(f.height, std::max(400, pic.height));
    // The help screen, the picture, the picture with the smaller box; then the end.
    const rectest::RgbPicture help = rectest::read_png(dir + "/help.png");
    const int top = (f.height - 400) / 2, left = (f.width - 640) / 2;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(f.frames[0].rgb(x + left, y + top), help.pixels[static_cast<size_t>(y * 640 + x)]);
    const pctest::Pixels box = pctest::read_pgm(dir + "/box.pgm");
    const int ptop = (f.height - pic.height) / 2, pleft = (f.width - pic.width) / 2;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            ASSERT_EQ(f.frames[1].indices[static_cast<size_t>((y + ptop) * f.width + x + pleft)], pic.at(x, y));
            ASSERT_EQ(f.frames[2].indices[static_cast<size_t>((y + ptop) * f.width + x + pleft)], box.at(x, y));
        }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.frames[static_cast<size_t>(k)].delay_cs, 50) << k;
}

// A recording that cannot be written stops pcrun before the program starts.
TEST(RecordEndToEnd, AFolderThatCannotBeWrittenIsAnErrorAtStart) {
    const std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/file", "x");
    std::vector<std::string> places = {dir + "/missing/r.gif", dir + "/file/r.gif"};
    if (geteuid() != 0) {  // permissions hold for anyone but root
        std::filesystem::create_directory(dir + "/locked");
        chmod((dir + "/locked").c_str(), 0555);
        places.push_back(dir + "/locked/r.gif");
    }
    for (const std::string& place : places) {
        const pctest::RunResult r = run_pcrun(
            {"--keys", "Esc", "--shot", dir + "/end.json", "--record", place}, "kalderon");
        EXPECT_EQ(r.exit_code, 125) << place;
        EXPECT_NE(r.stderr_text.find("cannot write the recording " + place), std::string::npos) << r.stderr_text;
        EXPECT_EQ(r.transcript, "") << place;
        EXPECT_FALSE(std::filesystem::exists(dir + "/end.json")) << place;
    }
    const pctest::RunResult r = run_pcrun({"--record", dir + "/r.png"}, "kalderon");
    EXPECT_EQ(r.exit_code, 125);
    EXPECT_NE(r.stderr_text.find("must end in .gif"), std::string::npos) << r.stderr_text;
}

// Hearing every retrace start for the recording leaves the script's frame: and poll: counts
// as they were: the same shots, byte for byte, with and without --record.
TEST(RecordEndToEnd, TheScriptCountsTheSameWhileRecording) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string keys;  // DIR stands for the folder of the shots
    };
    const Case cases[] = {
        {"meshview", {"torus.asc"}, "frame:41 shot:DIR/a.pgm frame:3 shot:DIR/b.pgm poll:7 Space"},
        {"meshview", {"pyramid.asc"}, "frame:1 shot:DIR/a.pgm frame:2 shot:DIR/b.pgm poll:1 Space"},
        {"kalderon", {}, "F3 poll:40 PgUp shot:DIR/a.pgm Tab shot:DIR/b.pgm Esc"},
        {"kalderon", {}, "F3 poll:1 PgUp End poll:1 Enter poll:300 shot:DIR/a.pgm Home poll:1 Tab shot:DIR/b.pgm Esc"},
    };
    for (const Case& c : cases) {
        std::string shots[2];
        std::string transcripts[2];
        for (int recording = 0; recording < 2; ++recording) {
            const std::string dir = pctest::make_temp_dir();
            std::string keys = c.keys;
            for (size_t at; (at = keys.find("DIR")) != std::string::npos;) keys.replace(at, 3, dir);
            std::vector<std::string> options = {"--keys", keys};
            if (recording) options.insert(options.end(), {"--record", dir + "/r.gif"});
            const pctest::RunResult r = run_pcrun(options, c.program, c.args, pctest::bin_dir());
            ASSERT_EQ(r.exit_code, 0) << c.keys << r.stderr_text;
            shots[recording] = pctest::read_file(dir + "/a.pgm") + pctest::read_file(dir + "/b.pgm");
            transcripts[recording] = r.transcript;
            if (recording) {
                EXPECT_TRUE(read_gif(dir + "/r.gif").ok);
            }
        }
        EXPECT_TRUE(shots[0] == shots[1]) << c.program << " " << c.keys;
        EXPECT_EQ(transcripts[0], transcripts[1]) << c.keys;
    }
}

}  // namespace
