// The frame conversion, video memory to pixels, for the largest screens of each memory
// kind: a snapshot of the screen (display.h) and its picture. A window converts one frame per
// display refresh (16.7 ms at 60 Hz) when the screen changed; the conversion should take a
// small part of that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "pc/bios.h"
#include "pc/model/display.h"
#include "pc/model/machine.h"
#include "pc/model/render.h"

namespace {

pc::Machine& machine_in_mode(uint16_t ax, uint16_t bx) {
    static pc::Machine* m = [] {
        pc::Machine* p = pc::create_private_machine();
        pc::attach_machine(p);
        return p;
    }();
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    pc::int10(r);
    // Busy pictures: every byte of every kind of memory random.
    std::mt19937 rng(7);
    auto fill = [&](uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
    };
    for (auto& plane : m->planes) fill(plane, sizeof plane);
    fill(m->linear, sizeof m->linear);
    fill(m->bios_pixels, sizeof m->bios_pixels);
    fill(m->text_memory, sizeof m->text_memory);
    return *m;
}

// A snapshot of a screen that changed everywhere, and its picture.
void run_rgb(benchmark::State& state, pc::Machine& m) {
    auto screen = std::make_unique<pc::Screen>();
    std::vector<uint32_t> out(pc::kMaxScreenWidth * pc::kMaxScreenHeight);
    for (auto _ : state) {
        screen->width = -1;  // as after a change of mode: every row is new
        pc::take_snapshot(m, *screen);
        pc::render_rgb(*screen, out.data(), true);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screen->width * screen->height);
    state.SetLabel(std::to_string(screen->width) + "x" + std::to_string(screen->height));
}

// A snapshot alone: every row new (`changed`), or the same screen again (`idle`).
void run_snapshot(benchmark::State& state, pc::Machine& m, bool changed) {
    auto screen = std::make_unique<pc::Screen>();
    pc::take_snapshot(m, *screen);
    for (auto _ : state) {
        if (changed) screen->width = -1;
        pc::take_snapshot(m, *screen);
        benchmark::DoNotOptimize(screen->pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screen->width * screen->height);
}

// 1024 x 768 x 16 drawn through the BIOS: one byte a pixel.
void BM_Rgb_Framebuffer_1024x768x16(benchmark::State& state) {
    run_rgb(state, machine_in_mode(0x0037, 0));
}
BENCHMARK(BM_Rgb_Framebuffer_1024x768x16)->Unit(benchmark::kMillisecond);

// The same size from four bit planes (the adapter's planar modes stop at 800 x 600; this
// measures the planar conversion at the largest screen size, the memory wrapping at 64 KiB).
void BM_Rgb_Planar_1024x768x16(benchmark::State& state) {
    pc::Machine& m = machine_in_mode(0x0012, 0);
    m.mode.width = 1024;
    m.mode.height = 768;
    run_rgb(state, m);
}
BENCHMARK(BM_Rgb_Planar_1024x768x16)->Unit(benchmark::kMillisecond);

void BM_Rgb_Planar_800x600x16(benchmark::State& state) {
    run_rgb(state, machine_in_mode(0x0070, 0x02));
}
BENCHMARK(BM_Rgb_Planar_800x600x16)->Unit(benchmark::kMillisecond);

void BM_Rgb_Planar_640x480x16(benchmark::State& state) {
    run_rgb(state, machine_in_mode(0x0012, 0));
}
BENCHMARK(BM_Rgb_Planar_640x480x16)->Unit(benchmark::kMillisecond);

void BM_Rgb_Linear_320x200x256(benchmark::State& state) {
    run_rgb(state, machine_in_mode(0x0013, 0));
}
BENCHMARK(BM_Rgb_Linear_320x200x256)->Unit(benchmark::kMillisecond);

void BM_Rgb_Text_80x25(benchmark::State& state) { run_rgb(state, machine_in_mode(0x0003, 0)); }
BENCHMARK(BM_Rgb_Text_80x25)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Planar_640x480x16(benchmark::State& state) {
    run_snapshot(state, machine_in_mode(0x0012, 0), true);
}
BENCHMARK(BM_Snapshot_Planar_640x480x16)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Unchanged_Planar_640x480x16(benchmark::State& state) {
    run_snapshot(state, machine_in_mode(0x0012, 0), false);
}
BENCHMARK(BM_Snapshot_Unchanged_Planar_640x480x16)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Unchanged_Framebuffer_1024x768x16(benchmark::State& state) {
    run_snapshot(state, machine_in_mode(0x0037, 0), false);
}
BENCHMARK(BM_Snapshot_Unchanged_Framebuffer_1024x768x16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
