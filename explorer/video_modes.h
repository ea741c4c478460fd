// The table of video modes the explorer can draw in, the labels of the keys that choose its
// rows, and applying a row to the shared view state.
#pragma once

#include <cstdint>

namespace kalderon {

struct VideoMode {
    char name[40];
    uint16_t ax, bx, cx, dx;  // registers of the mode-setting video BIOS call
    int16_t access;           // 1 BIOS, 2 planar, 3 linear (0 in the end row)
    int16_t width, height, colors;
    char comment[40];
};

constexpr int kModeRows = 31;      // thirty modes and the end row
constexpr int kKeyLabelCount = 40; // F1..F10, SF1..SF10, CF1..CF10, AF1..AF10
constexpr int kAccessMarkCount = 4;

extern const VideoMode video_modes[kModeRows];
extern const char* const function_key_labels[kKeyLabelCount];
extern const char* const access_marks[kAccessMarkCount];

// Rows before the row named "END", at most kKeyLabelCount.
extern int16_t mode_count;
int16_t count_modes();

// The row a function key chooses, or -1 when the code is no function key or its row is not
// below mode_count.
int16_t mode_row_for_key(int16_t code);

// Copies the row's access method, size and colours into the shared view state and keeps its
// register words for switch_mode_on.
void apply_mode(int16_t row);

// The register words of the row applied last.
struct ModeRegisters {
    uint16_t ax, bx, cx, dx;
};
extern ModeRegisters applied_registers;

}  // namespace kalderon
