// The machine's clock: monotonic time in nanoseconds, for the real frame clock and the
// runner's time limits, and the display's frame of 60 a second.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>
#include <ctime>

namespace pc {

// Frames a second of the display, and one frame in nanoseconds: the vertical retrace comes
// once a frame, a recording holds a picture a frame for each retrace waited for.
constexpr uint64_t kFramesPerSecond = 60;
constexpr uint64_t kFrameNs = 1000000000ull / kFramesPerSecond;

inline uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace pc
