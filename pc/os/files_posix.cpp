// Files for reading, through the POSIX calls that Linux and the page's file system in memory
// both have.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/os/os.h"

namespace pc::os {
namespace {

// A hole of a sparse file (a stretch never written) reads as zero bytes: put into `bytes`
// here, up to `want` of them, instead of being copied out by the kernel page by page. -1 where
// the file has data at this place (or cannot tell).
long hole_bytes(int fd, void* bytes, size_t want) {
#ifndef SEEK_DATA
    // A system that cannot tell holes (the page's files in memory have none).
    (void)fd, (void)bytes, (void)want;
    return -1;
#else
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    off_t data = lseek(fd, here, SEEK_DATA);
    if (data < 0 && errno == ENXIO) data = here + static_cast<off_t>(want);  // a hole to the end
    if (data <= here) return -1;
    const size_t n = static_cast<size_t>(data - here) < want ? static_cast<size_t>(data - here) : want;
    if (lseek(fd, here + static_cast<off_t>(n), SEEK_SET) < 0) return -1;
    std::memset(bytes, 0, n);
    return static_cast<long>(n);
#endif
}

}  // namespace

int open_file(const char* path, uint64_t* size, int* error) {
    struct stat st{};
    if (stat(path, &st) != 0) {
        *error = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = kNotAFile;
        return -1;
    }
    // The open does not wait (O_NONBLOCK), and what it opened is checked again, in case the
    // name was swapped in between.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = kNotAFile;
        return -1;
    }
    *size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    *error = 0;
    return fd;
}

long read_file(int handle, void* bytes, size_t count, int* error) {
    long n = hole_bytes(handle, bytes, count);
    if (n >= 0) return n;
    do {
        n = static_cast<long>(read(handle, bytes, count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) *error = errno;
    return n;
}

void close_file(int handle) {
    if (handle >= 0) close(handle);
}

bool exists(const char* path) {
    struct stat st{};
    return stat(path, &st) == 0;
}

bool is_folder(const char* path) {
    struct stat st{};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int list_folder(const char* folder, bool (*each)(const char* name, void* context), void* context) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return errno;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!each(entry->d_name, context)) break;
    }
    closedir(dir);
    return 0;
}

int change_folder(const char* path) { return chdir(path) == 0 ? 0 : errno; }

}  // namespace pc::os
