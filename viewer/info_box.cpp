/*
 * Paints a framed box over whatever is on the screen, then blocks until a key is waiting. The
 * frame goes first, because its side rows are full width and would blank out text written before
 * them. One green background serves the whole box, while the text colour changes between the
 * writes.
 */
#include "viewer/info_box.h"

#include "pc/bios.h"
#include "pc/console.h"

namespace lektor {

namespace {

constexpr int kBoxColumn = 16;
constexpr int kBoxTop = 4;
constexpr int kBoxBottom = 14;

// Code page box characters: corners, lines and the two tees around the prompt.
constexpr char kTopRow[] =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xBF";
constexpr char kSideRow[] =
    "\xB3                                              \xB3";
constexpr char kBottomRow[] =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4 Nacisnij spacje \xC3"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
// 48 characters and the closing zero: each row spans columns 16 to 63, so corners and sides line
// up.
static_assert(sizeof(kTopRow) == 49 && sizeof(kSideRow) == 49 && sizeof(kBottomRow) == 49);

}  // namespace

void show_info() {
    pc::console_goto(kBoxColumn, kBoxTop);
    pc::console_background(pc::kGreen);
    pc::console_text_color(pc::kRed);
    pc::console_write(kTopRow);
    for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
        pc::console_goto(kBoxColumn, row);
        pc::console_write(kSideRow);
    }
    pc::console_goto(kBoxColumn, kBoxBottom);
    pc::console_write(kBottomRow);

    pc::console_text_color(pc::kBlack);
    pc::console_goto(30, 5);
    pc::console_write("    VIVEDE 1.0");

    pc::console_text_color(pc::kRed);
    pc::console_goto(18, 7);
    pc::console_write("Przegladarka plikow tekstowych");
    pc::console_goto(18, 8);
    pc::console_write("dla samouczka jezyka Pascal");
    pc::console_text_color(pc::kBlue);
    pc::console_goto(18, 9);
    pc::console_write("Napisali: zespol projektu pcrevival");
    pc::console_text_color(pc::kBlack);
    pc::console_goto(18, 11);
    pc::console_write("Wersja z grudnia 2026");

    pc::console_text_color(pc::kBlack);
    // The key stays queued for the main loop, which acts on it next: Esc quits the program, Enter
    // draws the box again.
    pc::wait_until_key_waiting();
    // draw_page sets text colours only, so a green background left here would carry into the page.
    pc::console_background(pc::kBlack);
}

}  // namespace lektor
