// New files under a numbered name, created atomically.
#include "host/exclusive_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

int create_numbered_file(const std::string& stem, const std::string& ending, std::string& path,
                         std::string& error) {
    for (int n = 1; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "-%03d", n);
        path = stem + number + ending;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0644);
        if (fd >= 0) return fd;
        // EEXIST covers files and links of any kind (O_EXCL never follows a link); ELOOP is
        // what some systems answer for a link with O_NOFOLLOW.
        if (errno == EEXIST || errno == ELOOP) continue;
        error = path + ": " + std::strerror(errno);
        return -1;
    }
    error = stem + "-001" + ending + " to " + stem + "-999" + ending + " all exist";
    path.clear();
    return -1;
}

}  // namespace host
