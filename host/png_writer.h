// Writes pictures as PNG files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// Writes `width` x `height` pixels of 0x00RRGGBB, row by row, as an 8-bit RGB PNG.
// Returns false and a reason in `error` (when given) if the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string* error = nullptr);

// The same into a file already open for writing (left open; flushed).
bool write_png(FILE* file, const uint32_t* pixels, int width, int height,
               std::string* error = nullptr);

}  // namespace host
