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

constexpr uint8_t kEndOfFile = 0x1A;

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

void fill(TextFile& f) {
    f.pos = 0;
    f.len = 0;
    if (f.at_end || f.fd < 0 || f.left == 0) {
        f.at_end = true;
        return;
    }
    const size_t want = f.left < sizeof f.buf ? static_cast<size_t>(f.left) : sizeof f.buf;
    ssize_t n;
    do {
        n = read(f.fd, f.buf, want);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        f.len = static_cast<size_t>(n);
        f.left -= static_cast<uint64_t>(n);
    } else {
        if (n < 0) f.error = dos_error_from_errno(errno, nullptr);
        f.at_end = true;
    }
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

uint16_t text_open(TextFile& f, const char* path) {
    f.pos = f.len = 0;
    f.left = 0;
    f.at_end = false;
    f.fd = open_for_reading(path, f.error, f.left);
    if (f.fd < 0) f.at_end = true;
    return f.error;
}

uint8_t text_read(TextFile& f) {
    if (f.pos == f.len) fill(f);
    return f.pos < f.len ? f.buf[f.pos++] : kEndOfFile;
}

uint8_t text_peek(TextFile& f) {
    if (f.pos == f.len) fill(f);
    return f.pos < f.len ? f.buf[f.pos] : kEndOfFile;
}

bool text_eof(TextFile& f) { return text_peek(f) == kEndOfFile; }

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
