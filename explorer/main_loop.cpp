/*
 * Runs the explorer as two nested loops. The outer one sets the starting view, shows the help
 * screen and waits for a mode; the inner one, draw_cycle, applies that mode, draws, and handles
 * keys until a new drawing is due. The key loops answer with a Next value, which carries restart
 * and quit outwards, while the chosen table row travels in mode_index.
 */
#include "explorer/main_loop.h"

#include <cstdlib>

#include "explorer/boundaries.h"
#include "explorer/box_control.h"
#include "explorer/command_line_view.h"
#include "explorer/current_view.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/processor_type.h"
#include "explorer/engine/read_key.h"
#include "explorer/engine/zoom_box.h"
#include "explorer/help_screen.h"
#include "explorer/key_codes.h"
#include "explorer/mode_list.h"
#include "explorer/mode_switch.h"
#include "explorer/video_modes.h"
#include "explorer/view_geometry.h"
#include "explorer/view_history.h"
#include "explorer/view_state.h"
#include "pc/console.h"

namespace kalderon {

namespace {

enum class Next { draw, restart, quit };

// Row in video_modes, written by both key loops and read by draw_cycle. choose_mode sets it before
// it returns Next::draw, so the initial 0 is never drawn by default.
int16_t mode_index = 0;

// kKeyBreak is 1000 because read_key gives 1000 + scan code when the character is 0, and here the
// scan code is 0 too.
bool is_quit_key(int16_t code) {
    return code == kKeyBreak || code == kKeyEsc || code == kKeyDelete;
}

// The help screen's key loop: Enter pages through the mode list, a function key chooses a mode.
Next choose_mode() {
    // Starting at the row count makes the first Enter wrap to the first page: with 30 modes, 30 +
    // 14 = 44 is past the end and becomes 0.
    int16_t page_start = mode_count;
    for (;;) {
        const int16_t key = read_key();
        const int16_t row = mode_row_for_key(key);
        if (row >= 0) {
            mode_index = row;
            return Next::draw;
        }
        if (key == kKeyInsert) return Next::restart;
        if (is_quit_key(key)) return Next::quit;
        if (key == kKeyEnter) write_mode_list_page(page_start);
    }
}

// Keys over a finished or stopped picture, until one asks for a new drawing (Next::draw),
// the help screen again or the end.
Next wait_for_keys() {
    for (;;) {
        const int16_t key = read_key();
        if (is_box_key(key)) {
            change_box(key);
            // Tested after change_box, since the key just handled may have altered the box.
            if (box_enabled) {
                view_from_box();
                draw_zoom_box();
            }
            continue;
        }
        const int16_t row = mode_row_for_key(key);
        if (row >= 0) {
            mode_index = row;
            return Next::draw;
        }
        switch (key) {
        case kKeyEnter:
        case kKeyEnd:
            return Next::draw;
        case kKeyHome:
            go_back();
            return Next::draw;
        case kKeyTab:
            show_boundaries();
            break;
        case kKeyInsert:
            return Next::restart;
        default:
            if (is_quit_key(key)) return Next::quit;
            break;
        }
    }
}

// Draws pictures until Insert (Next::restart) or a quit key (Next::quit).
Next draw_cycle() {
    start_history();
    for (;;) {
        // Applied for every picture, because a function key in wait_for_keys may have changed
        // mode_index. It must come before switch_mode_on, which sends the registers recorded here.
        apply_mode(mode_index);
        prepare_picture();
        switch_mode_on();
        if (draw_mandelbrot() == 0) pc::dos_printf("\a");
        reset_box();
        const Next next = wait_for_keys();
        if (next != Next::draw) return next;
    }
}

}  // namespace

int run_explorer(int argument_count, const char* const arguments[4]) {
    // processor_type negates its result in protected mode, so -386 has to count as 386.
    const int processor = std::abs(static_cast<int>(processor_type()));
    if (processor != 386) {
        pc::dos_printf("\n\n\a I'm sorry.   This program requires an 80386-based PC, and my\n");
        // The "80" prefix suits every smaller type: 86 prints as 8086, 286 as 80286.
        pc::dos_printf(" poking around has determined that this is more like an 80%d.", processor);
        pc::dos_printf("\n\n");
        return 1;
    }
    // Needed before any key is looked up: while mode_count is 0, mode_row_for_key rejects every
    // function key.
    mode_count = count_modes();
    iteration_limit = 150;
    // 1.0 in the fixed point of escape_count, which has 29 fraction bits.
    fixed_scale = int32_t{1} << 29;

    for (;;) {
        // Insert leads back here, so the starting view is set anew; with four or more arguments
        // the command line view is then put in after the default.
        set_default_view();
        if (argument_count >= 4) set_command_line_view(arguments);
        set_text_mode();
        write_help_screen();
        Next next = choose_mode();
        if (next == Next::restart) continue;
        if (next == Next::quit) return 0;
        next = draw_cycle();
        // Quitting from a picture must leave graphics mode first; quitting from the help screen is
        // already in text mode.
        if (next == Next::quit) {
            set_text_mode();
            return 0;
        }
    }
}

}  // namespace kalderon
