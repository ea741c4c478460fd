// A fresh powered-on machine for each test, short forms of the BIOS calls and the graphics
// controller, and the comparison of two machines' video memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

inline pc::Registers int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::int10(r);
    return r;
}

inline void gc_write(uint8_t index, uint8_t value) { pc::outpw(0x3CE, static_cast<uint16_t>((value << 8) | index)); }

// What the pixel operations leave in the graphics controller, the sequencer's map mask and
// the planar and linear memory: the same on both machines.
inline void expect_same_memory(const pc::Machine& got, const pc::Machine& want) {
    EXPECT_EQ(got.gc.index, want.gc.index);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(got.gc.reg[r], want.gc.reg[r]) << "register " << r;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(got.gc.latch[p], want.gc.latch[p]) << "latch " << p;
    EXPECT_EQ(got.sequencer_map_mask, want.sequencer_map_mask);
    EXPECT_TRUE(std::equal(&got.planes[0][0], &got.planes[0][0] + 4 * pc::kPlaneSize, &want.planes[0][0]))
        << "the planes differ";
    EXPECT_TRUE(std::equal(got.linear, got.linear + pc::kPlaneSize, want.linear)) << "linear memory differs";
}

class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        m = pc::create_private_machine();
        pc::attach_machine(m);
    }

    static pc::Registers video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        return int10(ax, bx, cx, dx);
    }
    static void set_mode(uint16_t ax, uint16_t bx = 0) { video(ax, bx); }
    static void put_pixel(int x, int y, uint8_t color) {
        video(static_cast<uint16_t>(0x0C00 | color), 0, static_cast<uint16_t>(x),
              static_cast<uint16_t>(y));
    }
    static uint8_t get_pixel(int x, int y) {
        return video(0x0D00, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)).al();
    }

    pc::Machine* m = nullptr;
};
