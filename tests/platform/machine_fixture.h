// A fresh powered-on machine for each test, and short forms of the BIOS calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pc/bios.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

// Gives each test derived from it a private machine, attached before the body runs, because the
// BIOS calls take no machine argument. Pixel and mode helpers go through video, which loads the
// registers, calls int10 and returns what it left in them. A subclass with its own SetUp must call
// this one first.
class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        m = pc::create_private_machine();
        pc::attach_machine(m);
    }

    static pc::Registers video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        pc::int10(r);
        return r;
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
