// The front end of test and benchmark programs that link the platform without a display:
// nothing is shown, keys come only from the tests, the clock is virtual.
#include "pc/model/front_end.h"

namespace pc {

DisplayKind open_front_end(Machine& m, const char*) {
    set_display(m, DisplayKind::none);
    return DisplayKind::none;
}

void close_front_end(Machine&) {}

}  // namespace pc
