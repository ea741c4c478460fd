// One page of the list of video modes, written under the help screen on each Enter.
#pragma once

#include <cstdint>

namespace kalderon {

// Moves `page_start` on by 14 rows (back to 0 past the last row) and writes that page.
// Starting from mode_count, the first call shows the first page.
void write_mode_list_page(int16_t& page_start);

}  // namespace kalderon
