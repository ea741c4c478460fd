// The text a text screen shows, as UTF-8 through the code page: one source for the text
// printed when a program ends, the window's copy to the clipboard and the page's rows that a
// screen reader reads and a user selects.
#pragma once

#include <cstdint>
#include <string>

#include "pc/model/display.h"

namespace host {

// The character a cell of the text screen shows: its byte's character in the code page, a
// blank for byte 00h and for hidden text (a foreground of the background's colour, such as
// a number parked black on black), which a reader must not be told of.
char32_t shown_character(uint8_t byte, uint8_t attribute);

// The nearest ASCII character to a character of the code page, for a locale without it: frame
// pieces as '-', '=', '|' or '+', blocks as '#', arrows as '^', 'v', '<', '>', letters without
// their marks (Polish ones included); '?' where nothing is near.
char ascii_character(char32_t c);

// Row `row` (0-based) of the text screen: its 80 characters as UTF-8, blanks kept.
std::string text_row(const pc::Screen& s, int row);

// The row without the blanks at its end.
std::string trimmed_text_row(const pc::Screen& s, int row);

// The whole text screen: its 25 rows, each without the blanks at its end and ended by a line
// feed. "" for a graphics screen.
std::string text_screen(const pc::Screen& s);

}  // namespace host
