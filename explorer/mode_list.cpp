/*
 * Prints one page of the mode table together with its heading and key hints, and keeps the
 * caller's page position moving round the list.
 */
#include "explorer/mode_list.h"

#include "explorer/video_modes.h"
#include "pc/console.h"

namespace kalderon {

namespace {
constexpr int16_t kRowsPerPage = 14;
}

void write_mode_list_page(int16_t& page_start) {
    // Advances before printing, so page_start afterwards names the page on screen. With 30 modes
    // the pages start at 0, 14 and 28; the next step, 42, wraps to 0.
    page_start = static_cast<int16_t>(page_start + kRowsPerPage);
    if (page_start >= mode_count) page_start = 0;

    pc::dos_printf("\n\n\nThe current list of supported Video Adapters and Modes includes:\n\n");
    pc::dos_printf("     %-25s%-30s  Resolution Colors\n\n", "Video Adapter & Mode", "Comments");

    // Every page has 15 lines between heading and trailer: its rows, then empty lines.
    int16_t r = page_start;
    for (; r < mode_count && r < page_start + kRowsPerPage; ++r) {
        const VideoMode& m = video_modes[r];
        // An access value outside the mark table falls back to mark 0, a blank, instead of reading
        // past the array.
        const int mark = m.access >= 0 && m.access < kAccessMarkCount ? m.access : 0;
        pc::dos_printf("%-4s %-25s%-30s%6d x%4d%5d %s\n", function_key_labels[r], m.name,
                       m.comment, m.width, m.height, m.colors, access_marks[mark]);
    }
    // Carries on from the r of the loop above: a full page gets one empty line, while the page
    // starting at 28 has 2 rows and gets 13.
    for (; r <= page_start + kRowsPerPage; ++r) pc::dos_printf("\n");

    pc::dos_printf("    (Hit the <ENTER> key to see another page of supported Video modes) \n\n");
    pc::dos_printf("Please Select your Video Mode by hitting a Function Key (F1, F2, F3, F4,...) \n");
    pc::dos_printf("    (Notation:  F1, SF1, CF1, AF1 == Normal-, Shift-, Control- or Alt-F1) \n");
    pc::dos_printf("       a 'B' on the right means video access is via the BIOS (s-l-o-w-l-y)\n");
    pc::dos_printf("The program will begin with the full Mandelbrot Set as a starting point. ");
}

}  // namespace kalderon
