/*
 * Walks the faces in table order and hands the edges a-b, b-c and c-a that pass the tests in
 * draw_edge to the caller's sink as screen segments. Nothing is remembered between faces, so an
 * edge visible in two faces is sent twice. A coordinate that cannot be rounded ends the walk, but
 * segments sent before it stay sent.
 */
#include "meshview/wireframe.h"

#include "meshview/mesh.h"
#include "meshview/number_text.h"

namespace meshview {

namespace {

constexpr uint8_t kRoundingFault = 207;

int16_t screen_coordinate(int32_t rounded, int32_t origin) {
    // Formed in 32 bits with wrap-around; the low 16 bits are the signed coordinate.
    uint32_t sum = static_cast<uint32_t>(rounded) + static_cast<uint32_t>(origin);
    // A far point wraps around: 40000 + 320 = 40320 becomes -25216.
    return static_cast<int16_t>(static_cast<uint16_t>(sum));
}

// One edge: 0 when drawn or left out, 207 on a fault.
uint8_t draw_edge(uint8_t flag, int16_t smoothing, uint16_t from, uint16_t to, LineSink sink,
                  void* context) {
    if (flag != 1) return 0;
    // Both sides are compared as int, so a smoothing of -1 does not match slot 65535.
    if (smoothing == from || smoothing == to) return 0;
    if (from >= kMeshSlots || to >= kMeshSlots) return 0;  // names no slot
    ScreenPoint p{0, 0};
    ScreenPoint q{0, 0};
    // Both ends are projected before the sink is called, so it never gets half an edge.
    if (!project(from, p) || !project(to, q)) return kRoundingFault;
    sink(p, q, context);
    return 0;
}

}  // namespace

bool project(uint16_t slot, ScreenPoint& out) {
    if (slot >= kMeshSlots) return false;
    int32_t x = 0;
    int32_t y = 0;
    if (!round_real(vertices[slot].x, x) || !round_real(vertices[slot].y, y)) return false;
    out.x = screen_coordinate(x, kScreenOriginX);
    out.y = screen_coordinate(y, kScreenOriginY);
    return true;
}

uint8_t draw_wireframe(LineSink sink, void* context) {
    int used = slots_used(face_count);
    for (int j = 0; j < used; ++j) {
        const Face& f = faces[j];
        uint8_t fault = draw_edge(f.ab_visible, f.smoothing, f.a, f.b, sink, context);
        if (fault == 0) fault = draw_edge(f.bc_visible, f.smoothing, f.b, f.c, sink, context);
        if (fault == 0) fault = draw_edge(f.ca_visible, f.smoothing, f.c, f.a, sink, context);
        if (fault != 0) return fault;
    }
    return 0;
}

}  // namespace meshview
