// A private machine for the engine's tests, its video memory as the engine's pixel index
// names it, and a stand-in host that watches the keyboard polls of a drawing pass.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/model/machine.h"

namespace enginetest {

// The machine of the test process, made once and attached.
pc::Machine& test_machine();

// Interrupt 10h function 00h (or AX = 0070h with BX).
void set_mode(uint16_t ax, uint16_t bx = 0);

// Sets mode, screen size, access method and colour count for a pass.
struct Screen {
    uint16_t mode_ax;
    uint16_t width, height;
    uint16_t access_method;
    uint16_t colors;
    uint16_t mode_bx = 0;  // the extended mode of AX = 0070h
};
void use_screen(const Screen& s);
extern const Screen kLinear320x200;   // mode 13h, linear
extern const Screen kPlanar640x480;   // mode 12h, planar
extern const Screen kBios1024x768;    // mode 37h, through the BIOS

// The colour of the pixel that `index` names under `access_method` (the method's own
// address rule), read straight from the machine's memory.
uint8_t pixel_at(uint32_t index, uint16_t access_method);

// column_x and row_y for the view [xmin, xmax] x [ymin, ymax], as the control side makes
// them: equal steps of at least one unit from the left and top edges.
void set_view(double xmin, double xmax, double ymin, double ymax);
int32_t fixed(double value);

// Watches a pass's "is a key waiting?" tests through the machine's host link, as a key
// script's host would: records pixel_index at each one and puts `key` into the buffer at
// test number `stop_at` (1-based; 0 never). Stops watching when destroyed.
class PollWatch {
public:
    // With `look_at_screens`, also a digest of the picture the test sees (screen_digest).
    explicit PollWatch(uint64_t stop_at, uint16_t key = 0x011B, bool look_at_screens = false);
    ~PollWatch();
    PollWatch(const PollWatch&) = delete;
    PollWatch& operator=(const PollWatch&) = delete;
    // pixel_index at every test, in order.
    std::vector<uint32_t> polls() const;
    // screen_digest() at every test, in order (empty unless asked for).
    std::vector<uint64_t> screens() const;

private:
    struct State;
    State* state_;
};

// A digest of the colours of pixels 0 .. screen_width * screen_height - 1 as pixel_at names
// them under the current access method.
uint64_t screen_digest();

// Empties the keyboard buffer.
void clear_keys();
int keys_waiting();

// What a watched pass leaves behind besides the picture.
struct WatchedPass {
    int16_t result = 0;
    uint32_t last_index = 0;
    int16_t limit_after = 0;
    int keys = 0;  // keys still waiting afterwards
    std::vector<uint32_t> polls;
    std::vector<uint64_t> screens;
};

// One draw_mandelbrot pass over the current screen and view from an empty keyboard buffer,
// under a PollWatch that puts Esc in at test `stop_at`; empties the buffer again afterwards.
WatchedPass watch_pass(uint64_t stop_at, bool look_at_screens = false);

}  // namespace enginetest
