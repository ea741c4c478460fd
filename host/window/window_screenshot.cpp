/*
 * Saves one picture as a new numbered PNG. The file is created first, then wrapped in a stdio
 * stream for the PNG writer; each failure after creation removes the file again.
 */
#include "host/window/window_screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/exclusive_file.h"
#include "host/png_writer.h"

namespace host {

bool write_screenshot_file(const uint32_t* pixels, int width, int height, const char* name,
                           char* path, size_t cap) {
    std::string file, error;
    const int fd = create_numbered_file(name, ".png", file, error);
    if (fd < 0) return false;
    FILE* out = fdopen(fd, "wb");
    if (out == nullptr) {
        // Without a stream nothing else owns the descriptor; once fdopen succeeds, fclose closes
        // it.
        close(fd);
        unlink(file.c_str());
        return false;
    }
    const bool written = write_png(out, pixels, width, height);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        unlink(file.c_str());
        return false;
    }
    std::snprintf(path, cap, "%s", file.c_str());
    return true;
}

}  // namespace host
