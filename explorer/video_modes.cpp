/*
 * Holds the table of video modes and turns a function key into one of its rows. The row number
 * ties everything together: it indexes the table, the key labels and the result of
 * mode_row_for_key alike. count_modes finds the usable length, which the caller must store in
 * mode_count before keys are looked up. apply_mode then copies a row into the shared view state
 * and applied_registers, without touching the adapter.
 */
#include "explorer/video_modes.h"

#include <cstring>

#include "explorer/key_codes.h"
#include "explorer/view_state.h"

namespace kalderon {

// Columns: name, the AX, BX, CX and DX words for the BIOS, access method, width, height, colours,
// comment. Position decides the key, so row 2 is F3, and inserting a row moves every later mode to
// the next key. The END row must stay last, as count_modes stops at it by name.
const VideoMode video_modes[kModeRows] = {
    {"IBM Low-Rez EGA", 0x000D, 0, 0, 0, 2, 320, 200, 16, "Quick, but chunky"},
    {"IBM 16-Color EGA", 0x0010, 0, 0, 0, 2, 640, 350, 16, "Slower, but lots nicer"},
    {"IBM 256-Color MCGA", 0x0013, 0, 0, 0, 3, 320, 200, 256, "Quick, LOTS of colors"},
    {"IBM 16-Color VGA", 0x0012, 0, 0, 0, 2, 640, 480, 16, "Nice, high resolution"},
    {"IBM 4-Color CGA", 0x0005, 0, 0, 0, 1, 320, 200, 4, "(Ugh, Yuck, Bleah)"},
    {"IBM Hi-Rez B&W CGA", 0x0006, 0, 0, 0, 1, 640, 200, 2, "(Monochrome Fractals)"},
    {"IBM B&W EGA", 0x000F, 0, 0, 0, 2, 640, 350, 2, "(Monochrome Fractals)"},
    {"IBM B&W VGA", 0x0011, 0, 0, 0, 2, 640, 480, 2, "(Monochrome Fractals)"},
    {"IBM Med-Rez EGA", 0x000E, 0, 0, 0, 2, 640, 200, 16, "(Silly, but it's there!)"},
    {"ATI EGA Wonder", 0x0051, 0, 0, 0, 1, 640, 480, 16, "UNTESTED: may not work"},
    {"ATI EGA Wonder", 0x0052, 0, 0, 0, 1, 800, 560, 16, "UNTESTED: may not work"},
    {"Everex EVGA", 0x0070, 0x0002, 0, 0, 2, 800, 600, 16, "UNTESTED: may not work"},
    {"Everex EVGA", 0x0070, 0x0013, 0, 0, 1, 512, 480, 256, "UNTESTED: may not work"},
    {"Everex EVGA", 0x0070, 0x0015, 0, 0, 1, 640, 350, 256, "UNTESTED: may not work"},
    {"Paradise VGA", 0x005E, 0, 0, 0, 1, 640, 400, 256, "UNTESTED: may not work"},
    {"Paradise VGA", 0x005F, 0, 0, 0, 1, 640, 480, 256, "UNTESTED: may not work"},
    {"Paradise VGA", 0x0058, 0, 0, 0, 1, 800, 600, 16, "UNTESTED: may not work"},
    {"Paradise EGA-480", 0x0050, 0, 0, 0, 1, 640, 480, 16, "UNTESTED: may not work"},
    {"VEGA VGA", 0x002D, 0, 0, 0, 1, 640, 350, 256, "UNTESTED: may not work"},
    {"VEGA VGA", 0x005E, 0, 0, 0, 1, 640, 400, 256, "UNTESTED: may not work"},
    {"VEGA VGA", 0x002E, 0, 0, 0, 1, 640, 480, 256, "UNTESTED: may not work"},
    {"VEGA VGA", 0x0027, 0, 0, 0, 1, 720, 512, 16, "UNTESTED: may not work"},
    {"VEGA VGA", 0x002F, 0, 0, 0, 1, 720, 512, 256, "UNTESTED: may not work"},
    {"VEGA VGA", 0x0029, 0, 0, 0, 1, 800, 600, 16, "UNTESTED: may not work"},
    {"VEGA VGA", 0x0030, 0, 0, 0, 1, 800, 600, 256, "UNTESTED: may not work"},
    {"VEGA VGA", 0x0036, 0, 0, 0, 1, 960, 720, 16, "UNTESTED: may not work"},
    {"VEGA VGA", 0x0037, 0, 0, 0, 1, 1024, 768, 16, "UNTESTED: may not work"},
    {"AT&T 6300", 0x0041, 0, 0, 0, 1, 640, 200, 16, "UNTESTED: may not work"},
    {"AT&T 6300", 0x0048, 0, 0, 0, 1, 640, 400, 2, "UNTESTED: may not work"},
    {"AT&T 6300", 0x0042, 0, 0, 0, 1, 640, 400, 16, "UNTESTED: may not work"},
    {"END", 0x0003, 0, 0, 0, 0, 0, 0, 0, "Marks the END of the List"},
};

// Ten labels per group in row order: plain 0 to 9, Shift 10 to 19, Ctrl 20 to 29, Alt 30 to 39.
// This must agree with the arithmetic in mode_row_for_key.
const char* const function_key_labels[kKeyLabelCount] = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10",
    "SF1", "SF2", "SF3", "SF4", "SF5", "SF6", "SF7", "SF8", "SF9", "SF10",
    "CF1", "CF2", "CF3", "CF4", "CF5", "CF6", "CF7", "CF8", "CF9", "CF10",
    "AF1", "AF2", "AF3", "AF4", "AF5", "AF6", "AF7", "AF8", "AF9", "AF10",
};

// Indexed by a row's access value; 1 is the one marked as BIOS access in the mode list.
const char* const access_marks[kAccessMarkCount] = {" ", "B", " ", " "};

int16_t mode_count = 0;
// Starts as text mode 3, the same words set_text_mode sends, until apply_mode records a row.
ModeRegisters applied_registers = {0x0003, 0, 0, 0};

int16_t count_modes() {
    // The search stops at the end row, and never goes past the last key label or the table.
    int16_t row = 0;
    // Both bounds are tested before the name is read, so a table without an END row is not
    // overrun.
    while (row < kKeyLabelCount && row < kModeRows && std::strcmp(video_modes[row].name, "END") != 0)
        ++row;
    return row;
}

// Shift-F1 to Alt-F10 have consecutive codes, 1084 to 1113, so one subtraction of 1074 gives rows
// 10 to 39. F3, 1061, gives row 2.
int16_t mode_row_for_key(int16_t code) {
    int16_t row = -1;
    if (code >= kKeyF1 && code <= kKeyF10)
        row = static_cast<int16_t>(code - kKeyF1);
    else if (code >= kKeyShiftF1 && code <= kKeyAltF10)
        row = static_cast<int16_t>(code - (kKeyShiftF1 - 10));
    // Also passes on the -1 of other keys. With 30 modes Alt-F1 gives row 30, which is the END
    // row, and is turned into -1.
    return row < mode_count ? row : -1;
}

// The row is not checked here; it must be below mode_count, as the non-negative results of
// mode_row_for_key are.
void apply_mode(int16_t row) {
    const VideoMode& m = video_modes[row];
    access_method = static_cast<uint16_t>(m.access);
    screen_width = static_cast<uint16_t>(m.width);
    screen_height = static_cast<uint16_t>(m.height);
    color_count = static_cast<uint16_t>(m.colors);
    applied_registers = {m.ax, m.bx, m.cx, m.dx};
}

}  // namespace kalderon
