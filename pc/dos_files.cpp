// Text files read byte by byte with one byte of look-ahead, file sizes, and the DOS error
// numbers of failed opens and reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "pc/dos.h"
#include "pc/runtime_error_note.h"

namespace pc {
namespace {

// True when the folder part of `path` names an existing folder (no folder part: the
// current one).
bool folder_exists(const char* path) {
    if (path == nullptr) return true;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return true;
    if (slash == path) return true;  // the root
    char folder[PATH_MAX];
    size_t n = static_cast<size_t>(slash - path);
    if (n >= sizeof folder) return false;
    std::memcpy(folder, path, n);
    folder[n] = '\0';
    struct stat st{};
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

// A hole of a sparse file (a stretch never written) reads as zero bytes: put into `buf` here,
// up to `want` of them, instead of being copied out by the kernel page by page. -1 where the
// file has data at this place (or cannot tell).
ssize_t hole_bytes(int fd, uint8_t* buf, size_t want) {
#ifndef SEEK_DATA
    // A system that cannot tell holes (the page's files in memory have none).
    (void)fd, (void)buf, (void)want;
    return -1;
#else
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    off_t data = lseek(fd, here, SEEK_DATA);
    if (data < 0 && errno == ENXIO) data = here + static_cast<off_t>(want);  // a hole to the end
    if (data <= here) return -1;
    const size_t n = static_cast<size_t>(data - here) < want ? static_cast<size_t>(data - here) : want;
    if (lseek(fd, here + static_cast<off_t>(n), SEEK_SET) < 0) return -1;
    std::memset(buf, 0, n);
    return static_cast<ssize_t>(n);
#endif
}

// Opens `path` for reading and gives its size. Only a regular file is opened: a folder, a
// device, a FIFO or a socket exists but is refused with "access denied" before any open, so
// that nothing can block in open() or read without end. The open itself does not wait
// (O_NONBLOCK) and its result is checked again, in case the name was swapped in between.
// Returns the descriptor or -1 with `error` set.
int open_for_reading(const char* path, uint16_t& error, uint64_t& size) {
    note_file_name(path);
    if (path == nullptr || path[0] == '\0') {
        error = kFileNotFound;
        return -1;
    }
    struct stat st{};
    if (stat(path, &st) != 0) {
        error = dos_error_from_errno(errno, path);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kAccessDenied;
        return -1;
    }
    int fd;
    do {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = dos_error_from_errno(errno, path);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = kAccessDenied;
        return -1;
    }
    size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    error = 0;
    return fd;
}

}  // namespace

uint16_t dos_error_from_errno(int error, const char* path) {
    switch (error) {
        case ENOENT: return folder_exists(path) ? kFileNotFound : kPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return kAccessDenied;
        case EMFILE:
        case ENFILE: return 4;  // too many open files
        default: return kDiskReadError;
    }
}

void text_skip_to(TextFile& f, uint8_t stop) {
    for (;;) {
        if (f.pos == f.len) {
            text_fill(f);
            if (f.len == 0) return;
        }
        const uint8_t* from = f.buf + f.pos;
        const size_t n = f.len - f.pos;
        const void* at = std::memchr(from, stop, n);
        const size_t before = at != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(at) - from) : n;
        const void* end = std::memchr(from, 0x1A, before);
        if (end != nullptr) {
            f.pos += static_cast<size_t>(static_cast<const uint8_t*>(end) - from);
            return;
        }
        f.pos += before;
        if (at != nullptr) return;
    }
}

uint16_t text_open(TextFile& f, const char* path) {
    f.pos = f.len = 0;
    f.left = 0;
    f.at_end = false;
    f.fd = open_for_reading(path, f.error, f.left);
    if (f.fd < 0) f.at_end = true;
    return f.error;
}

void text_fill(TextFile& f) {
    f.pos = 0;
    f.len = 0;
    if (f.at_end || f.fd < 0 || f.left == 0) {
        f.at_end = true;
        return;
    }
    const size_t want = f.left < sizeof f.buf ? static_cast<size_t>(f.left) : sizeof f.buf;
    ssize_t n = hole_bytes(f.fd, f.buf, want);
    while (n < 0) {
        n = read(f.fd, f.buf, want);
        if (n >= 0 || errno != EINTR) break;
    }
    if (n > 0) {
        f.len = static_cast<size_t>(n);
        f.left -= static_cast<uint64_t>(n);
    } else {
        if (n < 0) f.error = dos_error_from_errno(errno, nullptr);
        f.at_end = true;
    }
}

void text_close(TextFile& f) {
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    f.pos = f.len = 0;
    f.left = 0;
    f.at_end = true;
}

uint16_t file_size(const char* path, int32_t& size) {
    uint16_t error = 0;
    uint64_t bytes = 0;
    const int fd = open_for_reading(path, error, bytes);
    if (fd < 0) return error;
    size = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    close(fd);
    return error;
}

uint16_t dos_change_folder(const char* path) {
    if (path == nullptr || path[0] == '\0') return kPathNotFound;
    if (chdir(path) == 0) return 0;
    const uint16_t error = dos_error_from_errno(errno, path);
    return error == kFileNotFound ? kPathNotFound : error;
}

}  // namespace pc
