#include "explorer/video_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "explorer/key_codes.h"
#include "explorer/view_state.h"
#include "pc/model/video_modes.h"

namespace kalderon {
namespace {

TEST(VideoModes, ThirtyRowsBeforeTheEndRowAndEachFitsItsMemory) {
    ASSERT_EQ(count_modes(), 30);
    EXPECT_STREQ(video_modes[30].name, "END");
    for (int r = 0; r < 30; ++r) {
        const VideoMode& m = video_modes[r];
        EXPECT_LT(std::strlen(m.name), 26u) << r;
        EXPECT_LT(std::strlen(m.comment), 31u) << r;
        EXPECT_GE(m.width, 2);
        EXPECT_LE(m.width, kCoordinateSlots);
        EXPECT_GE(m.height, 2);
        EXPECT_LE(m.height, kCoordinateSlots);
        EXPECT_TRUE(m.access >= 1 && m.access <= 3) << r;
        const int bytes = m.access == 3 ? m.width * m.height : m.width * m.height / 8;
        if (m.access != 1) {
            EXPECT_LE(bytes, 65536) << r;
        }
    }
}

// The explorer's table and the adapter's modes are written apart; each row must name a mode
// the adapter has, of the row's size and colours, in the memory the row's access method
// draws into (1: the BIOS's pixels, 2: the planes, 3: one byte a pixel at A000h).
TEST(VideoModes, EveryRowNamesAnAdapterModeOfItsSizeColoursAndMemory) {
    const pc::VideoMemory memory_of_access[] = {pc::VideoMemory::text, pc::VideoMemory::bios_only,
                                                pc::VideoMemory::planar, pc::VideoMemory::linear};
    for (int r = 0; r < count_modes(); ++r) {
        const VideoMode& row = video_modes[r];
        SCOPED_TRACE(testing::Message() << "row " << r << " " << row.name << std::hex << " AX=" << row.ax
                                        << " BX=" << row.bx);
        const pc::VideoModeInfo* mode = pc::find_video_mode(row.ax, row.bx);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->width, row.width);
        EXPECT_EQ(mode->height, row.height);
        EXPECT_EQ(mode->colors, row.colors);
        ASSERT_TRUE(row.access >= 1 && row.access <= 3);
        EXPECT_EQ(mode->memory, memory_of_access[row.access]);
    }
}

// The key label of every row, and the mark the list shows for each of the thirty modes: "B"
// for the modes drawn through the video BIOS.
TEST(VideoModes, LabelsAndMarks) {
    const char* const labels[40] = {
        "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10",
        "SF1", "SF2", "SF3", "SF4", "SF5", "SF6", "SF7", "SF8", "SF9", "SF10",
        "CF1", "CF2", "CF3", "CF4", "CF5", "CF6", "CF7", "CF8", "CF9", "CF10",
        "AF1", "AF2", "AF3", "AF4", "AF5", "AF6", "AF7", "AF8", "AF9", "AF10",
    };
    for (int r = 0; r < 40; ++r) EXPECT_STREQ(function_key_labels[r], labels[r]) << "row " << r;
    //                         row 0         1         2
    //                             012345678901234567890123456789
    const std::string marks = "    BB   BB BBBBBBBBBBBBBBBBBB";
    ASSERT_EQ(count_modes(), static_cast<int>(marks.size()));
    for (int r = 0; r < count_modes(); ++r) {
        EXPECT_EQ(access_marks[video_modes[r].access], marks.substr(static_cast<size_t>(r), 1)) << "row " << r;
    }
}

TEST(VideoModes, FunctionKeysChooseExistingRowsOnly) {
    mode_count = count_modes();
    struct Case { int16_t code, row; };
    const Case cases[] = {
        {kKeyF1, 0},       {kKeyF10, 9},     {1058, -1},      {1069, -1},
        {kKeyShiftF1, 10}, {1093, 19},       {1094, 20},      {1103, 29},
        {1104, -1},        {kKeyAltF10, -1}, {1114, -1},      {kKeyEnter, -1},
        {kKeyDelete, -1},  {1013, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(mode_row_for_key(c.code), c.row) << c.code;
}

TEST(VideoModes, ApplyingARowSetsTheViewStateAndKeepsItsRegisters) {
    apply_mode(26);  // Ctrl-F7
    EXPECT_EQ(screen_width, 1024);
    EXPECT_EQ(screen_height, 768);
    EXPECT_EQ(color_count, 16);
    EXPECT_EQ(access_method, 1);
    EXPECT_EQ(applied_registers.ax, 0x0037);

    apply_mode(11);
    EXPECT_EQ(applied_registers.ax, 0x0070);
    EXPECT_EQ(applied_registers.bx, 0x0002);
    EXPECT_EQ(access_method, 2);
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(screen_height, 600);
}

}  // namespace
}  // namespace kalderon
