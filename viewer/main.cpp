// lektor: shows a text file a page of 23 lines at a time, scrolled with the arrows.
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/session.h"
#include "viewer/cursor_shape.h"
#include "viewer/info_box.h"
#include "viewer/line_table.h"
#include "viewer/load_text.h"
#include "viewer/page.h"
#include "viewer/refusals.h"
#include "viewer/status_line.h"
#include "viewer/usage.h"

namespace {

constexpr uint8_t kDown = 80;   // down arrow's scan code, also "P"
constexpr uint8_t kUp = 72;     // up arrow's scan code, also "H"
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

}  // namespace

int main(int argc, char** argv) {
    using namespace lektor;
    pc::start(argc, argv, "lektor", kUsage);

    const char* file_name = pc::dos_argument(1);
    if (file_name[0] == '\0') {
        refuse_missing_name();
    }
    pc::console_background(pc::kBlack);
    pc::console_clear();
    top_line = 1;
    end_line = 1 + kPageSlots;

    clear_lines();
    load_text(file_name);
    close_text();
    draw_page();
    draw_status(file_name);
    hide_cursor();

    uint8_t key = 0;
    do {
        key = pc::console_read_key();
        if (key == kDown) {
            if (end_line < line_count) {
                ++top_line;
                ++end_line;
                draw_page();
            }
        } else if (key == kUp) {
            if (top_line > 1) {
                --top_line;
                --end_line;
                draw_page();
            }
        } else if (key == kEnter) {
            show_info();
        }
    } while (key != kEsc);

    pc::console_clear();
    show_cursor();
    pc::dos_exit(0);
}
