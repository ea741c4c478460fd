// Text files read byte by byte with one byte of look-ahead, file sizes, and the DOS error
// numbers of failed opens and reads. DOS names ignore case: a name that is not there as
// written opens the one name of its folder that matches it but for case. A name in the code
// page (typed with Polish letters) that is not there opens the name of the same letters in
// UTF-8, as Linux names them.
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/model/font.h"
#include "pc/model/utf8.h"
#include "pc/os/os.h"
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
    return os::is_folder(folder);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_but_case(const char* a, const char* b, size_t b_length) {
    size_t i = 0;
    for (; i < b_length && a[i] != '\0'; ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return i == b_length && a[i] == '\0';
}

// The names of a folder that match one name but for case: how many, and the first.
struct CaseMatch {
    const char* name;
    size_t length;
    int count;
    char found[256];
};

bool count_case_match(const char* entry, void* context) {
    CaseMatch& match = *static_cast<CaseMatch*>(context);
    if (!same_but_case(entry, match.name, match.length)) return true;
    if (++match.count == 1) {
        const size_t n = std::strlen(entry);
        if (n >= sizeof match.found) return false;  // cannot happen for a name that matched
        std::memcpy(match.found, entry, n + 1);
    }
    return match.count < 2;
}

// The name of `path` as the folders hold it, each part that is not there as written replaced
// by the one name of its folder that matches it but for case: false when a part has no such
// name, or two or more (then only the exact name would do), with the parts found so far and
// the rest as written in `out`.
bool name_ignoring_case(const char* path, char (&out)[PATH_MAX]) {
    size_t n = 0;  // bytes of out in use
    const char* part = path;
    if (*part == '/') {
        out[n++] = '/';
        ++part;
    }
    out[n] = '\0';
    while (*part != '\0') {
        const char* end = std::strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
        if (n + length + 2 > sizeof out) return false;
        std::memcpy(out + n, part, length);
        out[n + length] = '\0';
        if (length > 0 && !os::exists(out)) {
            CaseMatch match{part, length, 0, {}};
            out[n] = '\0';
            const char* folder = n == 0 ? "." : out;
            if (os::list_folder(folder, count_case_match, &match) != 0 || match.count != 1) {
                const size_t rest = std::strlen(part);
                if (n + rest + 1 > sizeof out) return false;
                std::memcpy(out + n, part, rest + 1);
                return false;
            }
            const size_t found = std::strlen(match.found);
            if (n + found + 2 > sizeof out) return false;
            std::memcpy(out + n, match.found, found + 1);
            n += found;
        } else {
            n += length;
        }
        if (end == nullptr) break;
        out[n++] = '/';
        out[n] = '\0';
        part = end + 1;
    }
    return true;
}

// `path` with each byte from 80h up turned into its code-page character in UTF-8: false when
// there is nothing to try (the name is UTF-8 already, as a Linux command line gives it, which
// a name of ASCII alone also is) or the result does not fit.
bool name_in_utf8(const char* path, char (&out)[PATH_MAX]) {
    if (valid_utf8(reinterpret_cast<const uint8_t*>(path), std::strlen(path))) return false;
    std::string name;
    for (const char* p = path; *p != '\0'; ++p) {
        const auto byte = static_cast<uint8_t>(*p);
        append_utf8(name, byte < 0x80 ? byte : codepage_unicode[byte]);
    }
    if (name.size() + 1 > sizeof out) return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

// Opens `path` for reading and gives its size. Only a regular file is opened: a folder, a
// device, a FIFO or a socket exists but is refused with "access denied" before any open, so
// that nothing can block in open() or read without end. Returns the handle or -1 with `error`
// set.
int open_for_reading(const char* path, uint16_t& error, uint64_t& size) {
    note_file_name(path);
    if (path == nullptr || path[0] == '\0') {
        error = kFileNotFound;
        return -1;
    }
    int os_error = 0;
    int handle = os::open_file(path, &size, &os_error);
    // The name's folder as the folders hold it, for the error of a name not found.
    const char* found = path;
    if (handle < 0 && os_error == ENOENT) {
        static char other[PATH_MAX];
        other[0] = '\0';
        if (name_ignoring_case(path, other)) handle = os::open_file(other, &size, &os_error);
        if (other[0] != '\0') found = other;
    }
    if (handle < 0 && os_error == ENOENT) {
        static char utf8[PATH_MAX], other[PATH_MAX];
        if (name_in_utf8(path, utf8)) {
            handle = os::open_file(utf8, &size, &os_error);
            other[0] = '\0';
            if (handle < 0 && os_error == ENOENT && name_ignoring_case(utf8, other)) {
                handle = os::open_file(other, &size, &os_error);
            }
            found = other[0] != '\0' ? other : utf8;
        }
    }
    if (handle < 0) {
        error = os_error == os::kNotAFile ? kAccessDenied : dos_error_from_errno(os_error, found);
        return -1;
    }
    error = 0;
    return handle;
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
    int os_error = 0;
    const long n = os::read_file(f.fd, f.buf, want, &os_error);
    if (n > 0) {
        f.len = static_cast<size_t>(n);
        f.left -= static_cast<uint64_t>(n);
    } else {
        if (n < 0) f.error = dos_error_from_errno(os_error, nullptr);
        f.at_end = true;
    }
}

void text_close(TextFile& f) {
    os::close_file(f.fd);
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
    os::close_file(fd);
    return error;
}

uint16_t dos_change_folder(const char* path) {
    if (path == nullptr || path[0] == '\0') return kPathNotFound;
    const int os_error = os::change_folder(path);
    if (os_error == 0) return 0;
    const uint16_t error = dos_error_from_errno(os_error, path);
    return error == kFileNotFound ? kPathNotFound : error;
}

}  // namespace pc
