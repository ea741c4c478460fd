// The menu screen: title, frame, key line, the items and the highlight.
#pragma once

#include <cstdint>

namespace tutormenu {

extern int16_t selected_item;  // 1 to 6
extern int16_t highlight_row;  // always selected_item + 9

// Clears the screen to black and draws the title, the key line and the frame, refilling
// the item slots.
void draw_menu();
// The six items in black on light grey inside the frame.
void draw_items();
// The selected item again, in black on green.
void draw_highlight();

// Text on the end screen, at its top-left corner.
extern const char* const kCreditLine;

}  // namespace tutormenu
