// What the drawing pass needs of a row besides its counts, worked out by the thread that
// counted the row: each pixel's colour, and the work (pixels begun + iterations) of every 64
// columns, by which the pass finds where its keyboard tests fall without going through the
// row pixel by pixel.
#pragma once

#include <cstdint>

namespace kalderon {

// The colour of each iteration count of the pass: counts of 0 and of the limit take colour
// 1, the others their count modulo the number of colours. Filled by set_count_colors before
// the pass's rows are worked out.
extern uint8_t count_colors[32768];
void set_count_colors(uint16_t limit);

// Works out the colours and the block work of `row` of a picture `width` wide from its
// counts. Rows may be worked out in any order and on any thread.
void finish_row(uint16_t width, uint16_t row, const uint16_t* counts);
const uint8_t* row_colors(uint16_t width, uint16_t row);

// Where the pass's next keyboard test falls in `row`. The pass counts down one for each pixel
// begun and tests the keyboard when the countdown runs out, then counts down the pixel's
// iterations. `countdown` is the count before the pixel at `column`; the result is the first
// column from there whose pixel is tested before, with `countdown` as it stands before that
// pixel, or the row's width if no pixel of the rest of the row is, with `countdown` after its
// last pixel.
uint16_t next_test(uint16_t width, uint16_t row, const uint16_t* counts, uint16_t column, int32_t& countdown);

}  // namespace kalderon
