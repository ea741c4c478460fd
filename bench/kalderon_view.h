// The screen and the view of a kalderon benchmark, set up on a machine of the benchmark's
// own as the explorer sets them up before a pass.
#pragma once

#include <cstdint>

#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

namespace benchview {

struct Screen {
    uint16_t mode_ax, width, height, access_method, colors;
};

struct View {
    double xmin, xmax, ymin, ymax;
};

inline int32_t fixed(double v) { return static_cast<int32_t>(v * 536870912.0); }

// The mode, the shared view state and the coordinates; the machine is made and attached at
// the first call.
inline void prepare(const Screen& s, const View& v, int16_t limit) {
    static pc::Machine* m = [] {
        pc::Machine* made = pc::create_private_machine();
        pc::attach_machine(made);
        return made;
    }();
    (void)m;
    pc::Registers r;
    r.ax = s.mode_ax;
    pc::int10(r);
    kalderon::screen_width = s.width;
    kalderon::screen_height = s.height;
    kalderon::access_method = s.access_method;
    kalderon::color_count = s.colors;
    kalderon::iteration_limit = limit;
    const int32_t x_step = (fixed(v.xmax) - fixed(v.xmin)) / (s.width - 1);
    const int32_t y_step = (fixed(v.ymax) - fixed(v.ymin)) / (s.height - 1);
    for (int i = 0; i < s.width; ++i) kalderon::column_x[i] = fixed(v.xmin) + i * (x_step < 1 ? 1 : x_step);
    for (int j = 0; j < s.height; ++j) kalderon::row_y[j] = fixed(v.ymax) - j * (y_step < 1 ? 1 : y_step);
}

}  // namespace benchview
