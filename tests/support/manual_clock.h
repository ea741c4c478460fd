// A clock a test moves itself (pc::os::use_clock): each reading moves it on by `tick`, a sleep
// jumps to the time slept until. What the platform does by the real clock then runs the same
// on a loaded machine as on an idle one.
#pragma once

#include <cstdint>

#include "pc/os/os.h"

namespace pctest {

class ManualClock {
public:
    // Starts at `now` (the machine's clock_origin_ns, so that its times count from 0) and is
    // used until the clock is destroyed.
    ManualClock(uint64_t now, uint64_t tick) : now_(now), tick_(tick) { pc::os::use_clock(&clock_); }
    ~ManualClock() { pc::os::use_clock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint64_t now() const { return now_; }

private:
    static uint64_t read(void* self) {
        ManualClock& c = *static_cast<ManualClock*>(self);
        c.now_ += c.tick_;
        return c.now_;
    }
    static void sleep_until(void* self, uint64_t when) {
        ManualClock& c = *static_cast<ManualClock*>(self);
        if (when > c.now_) c.now_ = when;
    }
    uint64_t now_;
    uint64_t tick_;
    const pc::os::Clock clock_{read, sleep_until, this};
};

}  // namespace pctest
