// os::now_ns and os::sleep_until_ns: a test's own clock where it gave one, else the system's.
#include "pc/os/os.h"
#include "pc/os/system_clock.h"

namespace pc::os {
namespace {

const Clock* g_clock = nullptr;

}  // namespace

void use_clock(const Clock* clock) { g_clock = clock; }

uint64_t now_ns() { return g_clock != nullptr ? g_clock->now_ns(g_clock->context) : system_now_ns(); }

void sleep_until_ns(uint64_t when) {
    if (g_clock != nullptr) {
        g_clock->sleep_until_ns(g_clock->context, when);
    } else {
        system_sleep_until_ns(when);
    }
}

}  // namespace pc::os
