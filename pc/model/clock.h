// The machine's clock: monotonic time in nanoseconds, for the real frame clock and the
// runner's time limits.
#pragma once

#include "pc/model/model_only.h"

#include <cstdint>
#include <ctime>

namespace pc {

inline uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace pc
