/*
 * Works out the timing and layout of a recording in integer arithmetic, keeping no state between
 * calls. Times pass through centiseconds first, and the functions that compare them take its
 * results.
 */
#include "host/recording_rules.h"

namespace host::recording {

namespace {
constexpr uint64_t kCentisecondNs = 10000000;
}

// Adding half a unit rounds to nearest: 14999999 ns gives 1, 15000000 gives 2.
uint64_t centiseconds(uint64_t ns) { return (ns + kCentisecondNs / 2) / kCentisecondNs; }

bool gives_way(uint64_t shown_cs, uint64_t now_cs) {
    const uint64_t delay = now_cs > shown_cs ? now_cs - shown_cs : 0;
    return delay < kShortestDelayCs;
}

uint64_t held_at_end(uint64_t shown_cs, uint64_t end_cs) {
    const uint64_t held = end_cs > shown_cs ? end_cs - shown_cs : 0;
    return held > kShortestDelayCs ? held : kShortestDelayCs;
}

int colour_table_size(int colors) {
    int n = 2;
    while (n < colors && n < 256) n *= 2;
    return n;
}

Black black_of(const uint8_t (*palette)[3], int colors) {
    const int n = colour_table_size(colors);
    // Padding counts as black: five colours without black give a table of 8 and index 5.
    auto sum = [&](int i) { return i < colors ? palette[i][0] + palette[i][1] + palette[i][2] : 0; };
    for (int i = 0; i < n; ++i) {
        if (sum(i) == 0) return {i, n};
    }
    if (n < 256) return {n, n * 2};
    int darkest = 0;
    for (int i = 1; i < n; ++i) {
        if (sum(i) < sum(darkest)) darkest = i;
    }
    return {darkest, n};
}

int centred(int outer, int inner) { return (outer - inner) / 2; }

}  // namespace host::recording
