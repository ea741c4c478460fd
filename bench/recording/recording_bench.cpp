// The cost of recording a frame as GIF (host/gif_recording): the picture taken from a
// snapshot, compared with the one before, encoded into the temporary file and copied into the
// recording at the end. A recording on the real clock looks at the screen once per 60 Hz frame
// (16.7 ms); the cost of a frame should be a small part of that.
//
// Pictures: `wire` a turning wire frame of 768 lines on black (what meshview shows), `rings`
// bands of colour over the whole screen, growing (as a drawing of the Mandelbrot set's
// surroundings has them), `busy` every pixel random (the worst case for the encoder), `same`
// the same picture again (only the comparison). Each iteration records 30 frames and writes the file (to /dev/null).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/gif_recording.h"
#include "host/png_writer.h"
#include "pc/os/clock.h"
#include "pc/model/render.h"

namespace {

constexpr int kFrames = 30;
using pc::kFrameNs;

enum class Content { wire, rings, busy, same };

void line(pc::Screen& s, int x0, int y0, int x1, int y1, uint8_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < s.width && y0 >= 0 && y0 < s.height) s.pixels[y0 * s.width + x0] = c;
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

// The pictures of one recording: the frames of a turn, or random ones.
std::vector<std::unique_ptr<pc::Screen>> pictures(int w, int h, Content content) {
    std::vector<std::unique_ptr<pc::Screen>> out;
    std::mt19937 rng(11);
    for (int f = 0; f < kFrames; ++f) {
        auto s = std::make_unique<pc::Screen>();
        s->text = false;
        s->width = w;
        s->height = h;
        s->colors = 16;
        for (int i = 0; i < 16; ++i) {
            s->palette[i][0] = static_cast<uint8_t>(i * 16);
            s->palette[i][1] = static_cast<uint8_t>(i * 8);
            s->palette[i][2] = static_cast<uint8_t>(255 - i * 16);
        }
        if (content == Content::busy) {
            for (int i = 0; i < w * h; ++i) s->pixels[i] = static_cast<uint8_t>(rng() & 15);
        } else if (content == Content::rings) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int dx = x - w / 3, dy = y - h / 2;
                    s->pixels[y * w + x] = static_cast<uint8_t>((dx * dx + 3 * dy * dy) / (400 + 40 * f) % 16);
                }
        } else {
            const double turn = content == Content::same ? 0 : f * 0.05;
            for (int k = 0; k < 768; ++k) {
                const double a = k * 0.0082 + turn, b = k * 0.37;
                const int cx = w / 2, cy = h / 2, r = h / 3;
                line(*s, cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * 0.6 * std::sin(b)),
                     cx + static_cast<int>(r * std::cos(a + 0.3)), cy + static_cast<int>(r * 0.6 * std::sin(b + 0.3)), 4);
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

void record(benchmark::State& state, int w, int h, Content content) {
    const auto frames = pictures(w, h, content);
    for (auto _ : state) {
        const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        host::GifRecording gif(fd, "/dev/null");
        uint64_t t = 0;
        for (const auto& s : frames) {
            gif.add(*s, t);
            t += 2 * kFrameNs;
        }
        std::string error;
        if (!gif.finish(t, error)) state.SkipWithError(error.c_str());
    }
    const double frames_done = static_cast<double>(state.iterations()) * kFrames;
    state.counters["frames/s"] = benchmark::Counter(frames_done, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

void png(benchmark::State& state, int w, int h, Content content) {
    const auto frames = pictures(w, h, content);
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (auto _ : state) {
        for (const auto& s : frames) {
            pc::render_rgb(*s, rgb.data(), true);
            if (!host::write_png("/dev/null", rgb.data(), w, h)) state.SkipWithError("png");
        }
    }
    const double frames_done = static_cast<double>(state.iterations()) * kFrames;
    state.counters["frames/s"] = benchmark::Counter(frames_done, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

BENCHMARK_CAPTURE(record, wire_640x480, 640, 480, Content::wire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, wire_1024x768, 1024, 768, Content::wire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, rings_640x480, 640, 480, Content::rings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, rings_1024x768, 1024, 768, Content::rings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, busy_640x480, 640, 480, Content::busy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, busy_1024x768, 1024, 768, Content::busy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, same_640x480, 640, 480, Content::same)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(record, same_1024x768, 1024, 768, Content::same)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png, wire_640x480, 640, 480, Content::wire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png, wire_1024x768, 1024, 768, Content::wire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png, rings_640x480, 640, 480, Content::rings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png, rings_1024x768, 1024, 768, Content::rings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
