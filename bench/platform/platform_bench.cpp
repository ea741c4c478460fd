// The pixel paths that drawing programs take through the platform, per pixel: one call a
// pixel, and a row of pixels in one stretch call.
#include <benchmark/benchmark.h>

#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/model/machine.h"

namespace {

void set_mode(uint16_t ax, uint16_t bx = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    pc::int10(r);
}

// Mode 13h: one byte store per pixel.
void LinearPoke(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0013);
    uint32_t i = 0;
    for (auto _ : state) {
        pc::poke(0xA000, static_cast<uint16_t>(i % 64000), static_cast<uint8_t>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LinearPoke);

// Mode 12h: bit mask, set/reset, enable set/reset, then one read-modify-write.
void PlanarPixel(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0012);
    uint32_t i = 0;
    for (auto _ : state) {
        uint16_t a = static_cast<uint16_t>((i / 8) % 38400);
        pc::outpw(0x3CE, static_cast<uint16_t>(((0x80 >> (i & 7)) << 8) | 8));
        pc::outpw(0x3CE, static_cast<uint16_t>(((i & 15) << 8) | 0));
        pc::outpw(0x3CE, 0x0F01);
        pc::poke(0xA000, a, pc::peek(0xA000, a));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlanarPixel);

// The same pixels through the one call that stands for that sequence.
void PlanarPixelOneCall(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0012);
    uint32_t i = 0;
    for (auto _ : state) {
        pc::planar_pixel_write(static_cast<uint16_t>((i / 8) % 38400), static_cast<uint8_t>(0x80 >> (i & 7)),
                               static_cast<uint8_t>(i & 15));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlanarPixelOneCall);

// The BIOS pixel write in a vendor mode.
void BiosPixel(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0037);
    uint32_t i = 0;
    for (auto _ : state) {
        pc::Registers r;
        r.ax = static_cast<uint16_t>(0x0C00 | (i & 15));
        r.cx = static_cast<uint16_t>(i % 1024);
        r.dx = static_cast<uint16_t>((i / 1024) % 768);
        pc::int10(r);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BiosPixel);

// The stretch calls of a drawing pass: a row of colours in one call; items are pixels.
uint8_t row_colors[1024];

void fill_row(uint32_t seed) {
    for (uint32_t x = 0; x < 1024; ++x) row_colors[x] = static_cast<uint8_t>((x / 7 + seed) & 15);
}

void LinearStretch(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0013);
    fill_row(0);
    uint32_t row = 0;
    for (auto _ : state) {
        pc::poke_stretch(0xA000, static_cast<uint16_t>(row % 200 * 320), row_colors, 320);
        ++row;
    }
    state.SetItemsProcessed(state.iterations() * 320);
}
BENCHMARK(LinearStretch);

void PlanarStretch(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0012);
    fill_row(0);
    uint32_t row = 0;
    for (auto _ : state) {
        pc::planar_pixel_stretch_write(static_cast<uint16_t>(row % 480 * 80), 0, row_colors, 640);
        ++row;
    }
    state.SetItemsProcessed(state.iterations() * 640);
}
BENCHMARK(PlanarStretch);

void BiosStretch(benchmark::State& state) {
    pc::attach_machine(pc::create_private_machine());
    set_mode(0x0037);
    fill_row(0);
    uint32_t row = 0;
    for (auto _ : state) {
        pc::write_pixel_stretch(0, static_cast<uint16_t>(row % 768), row_colors, 1024);
        ++row;
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BiosStretch);

}  // namespace

BENCHMARK_MAIN();
