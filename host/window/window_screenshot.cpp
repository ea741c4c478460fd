#include "host/window/window_screenshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/png_writer.h"

namespace host {

bool write_screenshot_file(const uint32_t* pixels, int width, int height, const char* name,
                           char* path, size_t cap) {
    for (int n = 1; n <= 999; ++n) {
        int len = std::snprintf(path, cap, "%s-%03d.png", name, n);
        if (len < 0 || static_cast<size_t>(len) >= cap) return false;
        struct stat st;
        if (stat(path, &st) == 0) continue;
        return write_png(path, pixels, width, height);
    }
    return false;
}

}  // namespace host
