#include "meshview/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "meshview/mesh.h"
#include "meshview/turning.h"
#include "mesh_fixtures.h"
#include "pc/model/display.h"
#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/model/machine.h"
#include "pc/model/display.h"

namespace {

struct Watch {
    pc::Machine* m;
    bool in_retrace = false;
    std::vector<int> red_at_retrace;  // red pixels on the screen at each retrace start
};

int red_pixels(pc::Machine& m) {
    static pc::Screen s;
    pc::take_snapshot(m, s);
    int n = 0;
    for (int i = 0; i < s.width * s.height; ++i) n += s.pixels[i] == 4;
    return n;
}

void on_bus(const pc::BusEvent& e, void* context) {
    Watch& w = *static_cast<Watch*>(context);
    if (e.kind != pc::BusEventKind::port_in || e.segment_or_port != 0x3DA) return;
    bool retrace = (e.value & 0x08) != 0;
    if (retrace && !w.in_retrace) w.red_at_retrace.push_back(red_pixels(*w.m));
    w.in_retrace = retrace;
}

// A key already waiting ends the animation after one whole pass: the frame is shown through
// both retrace waits, then the screen is cleared, the mesh turned once, and the key is left.
TEST(Animation, KeyWaitingEndsAfterOneFullPass) {
    pc::Machine* m = pc::create_private_machine();
    pc::attach_machine(m);
    m->virtual_clock = 1;
    ASSERT_EQ(meshtest::read_bytes(meshtest::sample_mesh("5")), 0);
    meshview::set_turning();
    ASSERT_EQ(pc::graph_open(), 0);
    ASSERT_TRUE(pc::push_key(pc::machine(), 0x3920));

    Watch w{m, false, {}};
    pc::set_bus_observer(on_bus, &w);
    meshview::run_animation();
    pc::set_bus_observer(nullptr, nullptr);

    ASSERT_EQ(w.red_at_retrace.size(), 2u);
    EXPECT_GT(w.red_at_retrace[0], 150);
    EXPECT_EQ(w.red_at_retrace[1], w.red_at_retrace[0]);
    EXPECT_EQ(red_pixels(*m), 0);
    EXPECT_NEAR(meshview::vertices[0].x, -49.897502, 5e-7);
    EXPECT_TRUE(pc::console_key_pressed());
    pc::graph_close();
}

}  // namespace
