// The front end of test and benchmark programs that link the platform without a display: the
// table's none alone, quiet. Nothing is shown, keys come only from the tests, the clock is
// virtual.
#include "pc/model/front_end.h"

namespace pc {

DisplayKind open_front_end(Machine& m, const char*, int) {
    set_display(m, DisplayKind::none);
    set_frame_clock(m, FrameClock::virtual_frames);
    return DisplayKind::none;
}

void join_front_end(Machine&, DisplayKind) {}

void close_front_end(Machine&) {}

}  // namespace pc
