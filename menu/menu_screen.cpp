/*
 * Paints the menu in three layers: draw_menu clears the screen and refills the item slots,
 * draw_items prints the slots inside the frame, and draw_highlight prints the selected one again
 * in green. They must run in that order, since the later two read the slots and paint over what is
 * there. Moving the highlight needs just the last two, once the caller has changed selected_item
 * and highlight_row together.
 */
#include "menu/menu_screen.h"

#include "menu/menu_items.h"
#include "pc/console.h"

namespace tutormenu {

int16_t selected_item = 1;
int16_t highlight_row = 10;

// The literal is split where a "d" or an "a" follows an escape, because a hex escape takes in
// every hex digit after it.
const char* const kCreditLine =
    "\xA0r\xA2" "d\x92" "a: w\x92" "asne notatki zespo\x92" "u pcrevival i opisy j\x91zyka Pascal";

namespace {

// A background keeps the low three bits of its number: 8 is black, 15 light grey.
constexpr uint8_t kBackgroundBlack = 8;
constexpr uint8_t kBackgroundLightGrey = 15;

constexpr int kFrameColumn = 9;
constexpr int kItemColumn = 10;
constexpr int kFirstItemRow = 10;

constexpr char kRule[] = "-------------------------------";
constexpr char kTitle[] = "PASCAL - Podstawy programowania";
static_assert(sizeof(kRule) == 32 && sizeof(kTitle) == 32);

// The key line from column 2: arrows, a credit and a date between bars, 77 characters.
constexpr char kKeyLine[] =
    " \xB3 \x18\x19 - przesow kursora \xB3 Samouczek Pascala - zespol pcrevival \xB3 22.12.2026 \xB3";
static_assert(sizeof(kKeyLine) == 78);

constexpr char kFrameTop[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xB9TEMATY\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
constexpr char kFrameSide[] =
    "\xBA                                                            \xBA";
constexpr char kFrameBottom[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
// 60 columns and a side on either end: the frame spans columns 9 to 70, the items 10 to 69.
static_assert(sizeof(kFrameTop) == 63 && sizeof(kFrameSide) == 63 &&
              sizeof(kFrameBottom) == 63);

// A filled slot has no ending zero, so its length has to go along.
void write_item(int16_t n) {
    pc::console_write(menu_items[n].text, menu_items[n].length);
}

}  // namespace

void draw_menu() {
    pc::console_background(kBackgroundBlack);
    pc::console_clear();
    clear_items();

    pc::console_text_color(pc::kWhite);
    fill_items();

    pc::console_text_color(pc::kYellow);
    pc::console_goto(25, 3);
    pc::console_write(kRule);
    pc::console_goto(25, 4);
    pc::console_write(kTitle);
    pc::console_goto(25, 5);
    pc::console_write(kRule);

    pc::console_text_color(pc::kWhite);
    pc::console_goto(2, 25);
    pc::console_write(kKeyLine);

    pc::console_goto(kFrameColumn, 9);
    pc::console_write(kFrameTop);
    for (int row = 10; row <= 15; ++row) {
        pc::console_goto(kFrameColumn, row);
        pc::console_write(kFrameSide);
    }
    pc::console_goto(kFrameColumn, 16);
    pc::console_write(kFrameBottom);
}

void draw_items() {
    pc::console_background(kBackgroundLightGrey);
    pc::console_text_color(pc::kBlack);
    for (int16_t n = 1; n <= kItemCount; ++n) {
        // Item 1 lands on row 10 and item 6 on row 15, matching highlight_row.
        pc::console_goto(kItemColumn, kFirstItemRow - 1 + n);
        write_item(n);
    }
}

void draw_highlight() {
    pc::console_goto(kItemColumn, highlight_row);
    pc::console_background(pc::kGreen);
    write_item(selected_item);
    // The text colour is still the black set by draw_items, so what the menu writes next to park
    // the cursor stays invisible.
    pc::console_background(pc::kBlack);
}

}  // namespace tutormenu
