// The size of the file shown, for the status line.
#pragma once

#include <cstdint>

namespace lektor {

// The whole file's size in bytes as the file system reports it (bytes after a 1Ah mark
// included). The file is opened without write access, so a read-only file has a size like
// any other. A failed open ends the program with the run-time error report.
int32_t read_file_size(const char* name);

}  // namespace lektor
