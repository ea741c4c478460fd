// Reading a text file into the line table.
//
// The file is read byte by byte with one byte of look-ahead. Every carriage return ends a
// line, and so does the end of the file (no byte left, or a 1Ah byte looked at). The 13 and
// 10 that end a line are stored at the start of the next slot; a tab is stored as seven
// blanks; bytes past a slot's 80 are dropped. A file with 778 or more carriage returns does
// not fit.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace lektor {

enum class LoadStatus : uint8_t {
    complete,   // line_table and line_count hold the file
    too_large,  // the load stopped at slot 780
    failed,     // the open or a read failed; load_error holds the DOS error number
};

// The file being loaded; open from read_text until close_text.
extern pc::TextFile text_file;
// The DOS error of a failed open or read.
extern uint16_t load_error;

// Opens `name` for reading only and fills line_table and line_count. Never ends the
// program. The slots must have been emptied (clear_lines) beforehand.
LoadStatus read_text(const char* name);

// read_text, with the refusals: a file too large ends the program with its message and
// exit code 1, a failed open or read with the run-time error report.
void load_text(const char* name);

// Closes the file that read_text opened (nothing when it is not open).
void close_text();

}  // namespace lektor
