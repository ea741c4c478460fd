// The status line on row 1 and the key line on row 25.
#pragma once

namespace lektor {

// The file name as typed, its size, its count of lines and a credit on row 1; the keys on
// row 25. Ends the program with the run-time error report when the size cannot be had.
void draw_status(const char* file_name);

}  // namespace lektor
