// Two ways of writing text that the programs use.
//
// The text console: an 80 x 25 colour text screen with colours in force, the cursor and the
// output rules 13 (column 1), 10 (one row down, scrolling from row 25), 8 (one left unless in
// column 1), 7 (bell); every other byte is shown as its glyph; after column 80 the cursor
// goes to column 1 of the next row and passing row 25 scrolls. Rows and columns count from 1.
// Clearing fills with blanks in the colours in force and homes the cursor. Key reads give 0
// and then the scan code for an extended key, whichever BIOS function delivered it.
//
// The DOS standard output (dos_write / dos_printf): bytes go to the screen as the DOS console
// device writes them, through BIOS teletype output, so they work in graphics modes too; each
// "\n" reaches the screen as CR LF. Unbuffered: everything is on screen when the call returns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// --- text console ---
// The sixteen text colours by number.
constexpr uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                  kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                  kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

void console_clear();
void console_goto(int column, int row);  // 1-based
int console_column();                     // 1-based
int console_row();
void console_text_color(uint8_t color);       // 0..15
void console_background(uint8_t color);       // low three bits kept
uint8_t console_attribute();                  // the colours in force as an attribute byte
void console_write(const void* bytes, size_t count);
void console_write(const char* text);         // zero-ended
void console_write_number(int32_t value);     // decimal, no padding
void console_write_line(const char* text);    // text then CR LF
// Waits for a key; an extended key gives 0 now and its scan code on the next call.
uint8_t console_read_key();
// Is a key waiting (or the scan code of an extended key half read)? Takes nothing.
bool console_key_pressed();
// Reads a typed line with echo and line editing (Backspace), ended by Enter (which is not
// stored and moves the cursor to the next line). Stores at most `capacity` bytes, zero-ended
// within capacity + 1. Returns the length.
size_t console_read_line(char* buffer, size_t capacity);

// --- DOS standard output ---
void dos_write(const void* bytes, size_t count);
void dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
