// The system's own clock, one a build (os_linux.cpp, os_page.cpp): what os::now_ns and
// os::sleep_until_ns answer when no test has given a clock of its own (clock_choice.cpp).
#pragma once

#include <cstdint>

namespace pc::os {

uint64_t system_now_ns();
void system_sleep_until_ns(uint64_t when);

}  // namespace pc::os
