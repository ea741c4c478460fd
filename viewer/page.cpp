#include "viewer/page.h"

#include <array>

#include "pc/console.h"
#include "viewer/line_table.h"

namespace lektor {

int16_t top_line = 1;
int16_t end_line = 1 + kPageSlots;

namespace {

constexpr uint8_t kPageColor = 3;  // cyan
constexpr int kPaddedLength = 79;
constexpr std::array<uint8_t, kPaddedLength> kBlanks = [] {
    std::array<uint8_t, kPaddedLength> blanks{};
    blanks.fill(' ');
    return blanks;
}();

// The text colour a byte selects, or -1 for a byte that is shown.
int colour_switch(uint8_t byte) {
    switch (byte) {
    case 0xB2: return 1;  // blue
    case 0xB1: return 2;  // green
    case 0xB0: return 4;  // red
    case 0xAF: return 5;  // magenta
    case 0xB4: return 3;  // cyan
    default: return -1;
    }
}

// Writes a slot's bytes, switching colours at the switch bytes and writing the runs between.
void write_slot(const LineSlot& slot) {
    int run_start = 0;
    for (int i = 0; i < slot.length; ++i) {
        const int colour = colour_switch(slot.bytes[i]);
        if (colour < 0) {
            continue;
        }
        pc::console_write(slot.bytes + run_start, static_cast<size_t>(i - run_start));
        pc::console_text_color(static_cast<uint8_t>(colour));
        run_start = i + 1;
    }
    pc::console_write(slot.bytes + run_start, static_cast<size_t>(slot.length - run_start));
}

}  // namespace

void draw_page() {
    pc::console_text_color(kPageColor);
    // Every slot after the first begins with 13 and 10, which move on to the next row.
    pc::console_goto(1, top_line == 1 ? 2 : 1);
    for (int16_t n = top_line; n < end_line; ++n) {
        const LineSlot& slot = line_table[n];
        write_slot(slot);
        pc::console_text_color(kPageColor);
        if (slot.length <= kPaddedLength - 1) {
            pc::console_write(kBlanks.data(), static_cast<size_t>(kPaddedLength - slot.length));
        }
    }
}

}  // namespace lektor
