// The menu's item texts: 100 slots, of which the six topics fill 1 to 6.
#pragma once

#include <cstdint>

namespace tutormenu {

constexpr int kItemSlots = 100;
constexpr int kItemRoom = 60;
constexpr int kItemCount = 6;

// A length-prefixed string.
struct MenuItem {
    uint8_t length;
    char text[kItemRoom];
};

extern MenuItem menu_items[kItemSlots + 1];  // slots 1 to 100; index 0 is unused

// Empties all 100 slots.
void clear_items();
// Fills slots 1 to 6 with the topics, each 60 characters wide.
void fill_items();

// The topic file shown for item 1 to 5, or nullptr for the last item, which ends the menu.
const char* topic_file(int16_t item);

}  // namespace tutormenu
