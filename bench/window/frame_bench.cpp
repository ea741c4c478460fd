// The frame conversion, video memory to pixels, for the largest screens of each memory
// kind. A window converts one frame per display refresh (16.7 ms at 60 Hz) when the screen
// changed; the conversion should take a small part of that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/render.h"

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
    fill(m->framebuffer, sizeof m->framebuffer);
    fill(m->text_memory, sizeof m->text_memory);
    return *m;
}

void run_rgb(benchmark::State& state, pc::Machine& m) {
    std::vector<uint32_t> out(pc::kMaxRenderWidth * pc::kMaxRenderHeight);
    int w = 0, h = 0;
    for (auto _ : state) {
        pc::render_rgb(m, out.data(), &w, &h, true);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

void run_indices(benchmark::State& state, pc::Machine& m) {
    std::vector<uint8_t> out(pc::kMaxRenderWidth * pc::kMaxRenderHeight);
    for (auto _ : state) {
        pc::render_indices(m, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * m.mode.width * m.mode.height);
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

void BM_Indices_Planar_640x480x16(benchmark::State& state) {
    run_indices(state, machine_in_mode(0x0012, 0));
}
BENCHMARK(BM_Indices_Planar_640x480x16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
