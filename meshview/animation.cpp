/*
 * Draws and turns the mesh in a loop paced by the display's vertical retrace, on a single page
 * that is both drawn and shown.
 */
#include "meshview/animation.h"

#include <cstdint>

#include "meshview/fault_places.h"
#include "meshview/turning.h"
#include "meshview/wireframe.h"
#include "pc/bus.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graph.h"

namespace meshview {

namespace {

constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void draw_line(ScreenPoint from, ScreenPoint to, void*) {
    pc::graph_line(from.x, from.y, to.x, to.y);
}

}  // namespace

void wait_for_retrace() {
    // Sits out a retrace already under way; otherwise the function could return in the middle of
    // one.
    while ((pc::inp(kInputStatusPort) & kVerticalRetrace) != 0) {
    }
    while ((pc::inp(kInputStatusPort) & kVerticalRetrace) == 0) {
    }
}

void run_animation() {
    for (;;) {
        pc::graph_set_active_page(0);
        pc::graph_set_color(kWireColour);
        uint8_t fault = draw_wireframe(draw_line, nullptr);
        if (fault != 0) pc::runtime_error(fault, kDrawingSegment, kProjectPlace);
        pc::graph_set_visual_page(0);
        wait_for_retrace();
        pc::graph_set_active_page(0);
        // The second wait keeps the finished wire frame up for a whole refresh before it is
        // cleared.
        wait_for_retrace();
        pc::graph_clear();
        turn_mesh();
        // Tested last, so at least one picture is shown even if a key was already waiting.
        if (pc::console_key_pressed()) return;
    }
}

}  // namespace meshview
