// tutormenu: a framed menu of tutorial topics; Enter shows the chosen topic's text in lektor.
#include "menu/menu_items.h"
#include "menu/menu_screen.h"
#include "menu/start_viewer.h"
#include "menu/usage.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/session.h"

namespace {

constexpr uint8_t kDown = 80;  // down arrow's scan code, also "P"
constexpr uint8_t kUp = 72;    // up arrow's scan code, also "H"
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

[[noreturn]] void finish() {
    pc::console_text_color(pc::kWhite);
    pc::console_background(pc::kBlack);
    pc::console_clear();
    pc::console_write_line(tutormenu::kCreditLine);
    pc::dos_exit(0);
}

// Leaves the cursor behind the selected item's number at the top-left corner, where the
// colours in force (black on black) hide it.
void park_cursor() {
    using tutormenu::selected_item;
    pc::console_goto(1, 1);
    pc::console_write("  ");
    pc::console_goto(1, 1);
    pc::console_write_number(selected_item);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tutormenu;
    pc::start(argc, argv, "tutormenu", kUsage);

    draw_menu();
    selected_item = 1;
    highlight_row = 10;
    draw_items();
    draw_highlight();

    uint8_t key = 0;
    do {
        key = pc::console_read_key();
        if (key == kDown) {
            if (selected_item < kItemCount) {
                ++selected_item;
                ++highlight_row;
                draw_items();
                draw_highlight();
            }
        } else if (key == kEnter) {
            const char* file = topic_file(selected_item);
            if (file == nullptr) {
                finish();
            }
            start_viewer(file);
            draw_menu();
            draw_items();
            draw_highlight();
        } else if (key == kUp) {
            if (selected_item > 1) {
                --selected_item;
                --highlight_row;
                draw_items();
                draw_highlight();
            }
        }
        park_cursor();
    } while (key != kEsc);

    finish();
}
