#include "explorer/engine/row_colors.h"

#include "explorer/view_state.h"

namespace kalderon {

uint8_t count_colors[32768];

namespace {

constexpr uint32_t kBlock = 64;  // columns a block
constexpr uint32_t kBlocksPerRow = kCoordinateSlots / kBlock;

// Each pixel's colour, row r at r * width; pages are touched only as far as the largest
// picture drawn so far reaches.
uint8_t colors[kCoordinateSlots * kCoordinateSlots];
// The work of each whole block of 64 columns: the block's pixels plus their iterations.
uint32_t block_work[kCoordinateSlots * kBlocksPerRow];

}  // namespace

void set_count_colors(uint16_t limit) {
    // A colour count of 0 is taken as 65536: the colour is then the count's low byte.
    const uint32_t color_total = color_count != 0 ? color_count : 0x10000u;
    for (uint32_t n = 0; n <= limit; ++n) {
        uint32_t m = n == 0 ? 1 : n;
        if (m == limit) m = 1;
        count_colors[n] = static_cast<uint8_t>(m % color_total);
    }
}

void finish_row(uint16_t width, uint16_t row, const uint16_t* counts) {
    uint8_t* out = colors + static_cast<uint32_t>(row) * width;
    for (uint32_t column = 0; column < width; ++column) out[column] = count_colors[counts[column]];
    uint32_t* work = block_work + static_cast<uint32_t>(row) * kBlocksPerRow;
    for (uint32_t block = 0; block < width / kBlock; ++block) {
        uint32_t sum = kBlock;
        for (uint32_t i = 0; i < kBlock; ++i) sum += counts[block * kBlock + i];
        work[block] = sum;
    }
}

const uint8_t* row_colors(uint16_t width, uint16_t row) { return colors + static_cast<uint32_t>(row) * width; }

uint16_t next_test(uint16_t width, uint16_t row, const uint16_t* counts, uint16_t column, int32_t& countdown) {
    const uint32_t* work = block_work + static_cast<uint32_t>(row) * kBlocksPerRow;
    int32_t c = countdown;
    uint32_t k = column;
    while (c > 0 && k < width) {
        // A whole block is passed at once when the countdown lasts past its last pixel's
        // beginning: no test falls in it.
        if (k % kBlock == 0 && k + kBlock <= width) {
            const int32_t w = static_cast<int32_t>(work[k / kBlock]);
            if (c - w + 1 + counts[k + kBlock - 1] > 0) {
                c -= w;
                k += kBlock;
                continue;
            }
        }
        c -= 1 + counts[k];
        ++k;
    }
    countdown = c;
    return static_cast<uint16_t>(k);
}

}  // namespace kalderon
