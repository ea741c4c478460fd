// A drawing pass worked out the plain way, from the shared view state, for comparison.
#pragma once

#include <cstdint>
#include <vector>

namespace enginetest {

struct ReferencePass {
    std::vector<uint8_t> colors;  // the colour of every pixel drawn, in scan order
    std::vector<uint32_t> polls;  // the pixel index at each keyboard test
    uint32_t last_index = 0;      // pixel_index when the pass ends
    int16_t result = 0;
    int16_t limit_after = 0;      // iteration_limit when the pass ends
};

// The iteration count of c = (x0, y0) with at most `limit` iterations (limit >= 2).
int reference_count(int32_t x0, int32_t y0, int limit);

// The pass as it must run when a key arrives at keyboard test `stop_at` (0: never).
ReferencePass reference_pass(uint64_t stop_at);

}  // namespace enginetest
