// The one clock of the platform and the host, os::now_ns (monotonic nanoseconds), for the real
// frame clock and the runner's time limits, and the display's frame of 60 a second.
#pragma once

#include <cstdint>

#include "pc/os/os.h"

namespace pc {

// Frames a second of the display, and one frame in nanoseconds: the vertical retrace comes
// once a frame, a recording holds a picture a frame for each retrace waited for.
constexpr uint64_t kFramesPerSecond = 60;
constexpr uint64_t kFrameNs = 1000000000ull / kFramesPerSecond;

}  // namespace pc
