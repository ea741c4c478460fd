/*
 * Paints blue bars on rows 1 and 25, then writes the texts over them, so the blanks must come
 * first. The size is read on each call, but line_count must already be filled.
 */
#include "viewer/status_line.h"

#include "pc/bus.h"
#include "pc/console.h"
#include "viewer/line_table.h"
#include "viewer/read_file_size.h"

namespace lektor {

namespace {

constexpr uint16_t kTextSegment = 0xB800;
// (24 * 80 + 79) * 2 = 3998: two bytes per cell, character first, then attribute.
constexpr uint16_t kLastCellOffset = 3998;  // row 25, column 80
constexpr uint8_t kLastCellAttribute = 0x01;  // blue on black: the cell shows black

constexpr const char* kCredit = "Zespol pcrevival, 2026";
constexpr const char* kKeyLine =
    "   \x18\x19 - przewijanie tekstu  \xB3  ESC - koniec  \xB3      ENTER - informacja";

void write_blanks(int count) {
    for (int i = 0; i < count; ++i) {
        pc::console_write(" ", 1);
    }
}

}  // namespace

void draw_status(const char* file_name) {
    pc::poke(kTextSegment, kLastCellOffset, ' ');
    pc::poke(kTextSegment, kLastCellOffset + 1, kLastCellAttribute);

    pc::console_goto(1, 1);
    pc::console_background(pc::kBlue);
    write_blanks(80);
    pc::console_goto(1, 25);
    pc::console_background(pc::kBlue);
    // Stops at column 79 because console output into the last cell would scroll the screen; that
    // cell is poked instead.
    write_blanks(79);

    pc::console_goto(2, 1);
    pc::console_text_color(pc::kGreen);
    const int32_t size = read_file_size(file_name);
    pc::console_write("Plik:");
    pc::console_write(file_name);
    pc::console_write(" wielkosci:");
    pc::console_write_number(size);
    pc::console_write("b");
    pc::console_write(" na ");
    // Shows one less than line_count: 11 prints as 10.
    pc::console_write_number(line_count - 1);
    pc::console_write(" lin");

    pc::console_goto(57, 1);
    pc::console_text_color(pc::kCyan);
    pc::console_write(kCredit);

    pc::console_text_color(pc::kGreen);
    pc::console_goto(2, 25);
    pc::console_write(kKeyLine);

    // Keeps the bars' blue out of later console output.
    pc::console_background(pc::kBlack);
}

}  // namespace lektor
