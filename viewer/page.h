// The page of 23 slots between the status line and the key line.
#pragma once

#include <cstdint>

namespace lektor {

constexpr int16_t kPageSlots = 23;

extern int16_t top_line;  // first slot on the page, at least 1
extern int16_t end_line;  // one past the last slot on the page: top_line + 23

// Draws the slots top_line to end_line - 1 through the console on a black background, in
// cyan unless a colour switch byte says otherwise. Each slot is padded with blanks to 79
// bytes counted with its line end and switch bytes.
void draw_page();

}  // namespace lektor
