// Screenshots of a machine, in the format the file's ending names.
//
//   .json  the mode (AL, or BX for AX = 0070h), "ax" and "bx" of the last mode set, the size,
//          the colours and the cursor; in text modes also "rows" (25
//          strings of 80 characters, code page -> Unicode) and "attrs" (25 strings of 160 hex
//          digits, one attribute byte per cell). Columns and rows count from 1.
//   .pgm   graphics modes: binary PGM, one byte per pixel, the colour index it holds
//   .png   what the window shows, at 1:1 pixels, any mode
#pragma once

#include <string>

#include "pc/model/display.h"

namespace host {

// True for a file name ending in .json, .pgm or .png.
bool is_screenshot_name(const std::string& file);

// Writes the screenshot of a snapshot. Returns false and the reason in `error` when it cannot
// (a bad ending, a .pgm of a text mode, a file that cannot be written).
bool write_screenshot(const pc::Screen& s, const std::string& file, std::string& error);

// The .json text of a screenshot.
std::string screenshot_json(const pc::Screen& s);

}  // namespace host
