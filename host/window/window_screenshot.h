// The window's F12 screenshot: the screen at 1:1 as a PNG file in the current folder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Writes `pixels` (0x00RRGGBB) as "<name>-NNN.png", NNN the first number from 001 whose name
// is free (created exclusively: see exclusive_file.h). The file's name goes into `path`
// (capacity `cap`, cut short when longer). False when no file could be written; a file
// begun but not finished is removed.
bool write_screenshot_file(const uint32_t* pixels, int width, int height, const char* name,
                           char* path, size_t cap);

}  // namespace host
