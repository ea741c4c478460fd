// Program execution: a child program on the same machine, and the parent waits for it.
//
// The child is started directly (no shell, no search of PATH) on the same machine, so it
// shares the screen and the key buffer. Its command tail is split at blanks and control characters
// into its arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/program.h"
#include "pc/model/os.h"

namespace pc {
namespace {

constexpr uint16_t kInsufficientMemory = 8;
constexpr uint16_t kBadFormat = 11;
// The command tail of a DOS program holds at most 126 bytes before its carriage return.
constexpr size_t kMaxTail = 126;
constexpr size_t kMaxPath = 1024;

bool ends_with_exe(const char* path, size_t length) {
    if (length < 4) return false;
    const char* e = path + length - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'e' && (e[2] | 0x20) == 'x' && (e[3] | 0x20) == 'e';
}

// Finds the program file: `path` as given (relative to the current folder when it has no
// "/"), else without its ".exe" ending. Returns 0 and the file in `out`, or the DOS error.
uint16_t find_program(const char* path, char (&out)[kMaxPath]) {
    const size_t length = std::strlen(path);
    if (length == 0) return kFileNotFound;
    if (length + 3 >= kMaxPath) return kPathNotFound;
    const bool has_slash = std::strchr(path, '/') != nullptr;
    std::snprintf(out, kMaxPath, "%s%s", has_slash ? "" : "./", path);
    int error = os::program_file_error(out);
    if (error != 0 && error != os::kNotRunnable && ends_with_exe(path, length)) {
        out[std::strlen(out) - 4] = '\0';
        error = os::program_file_error(out);
    }
    if (error == os::kNotRunnable) return kAccessDenied;
    return error != 0 ? dos_error_from_errno(error, out) : 0;
}

bool is_separator(unsigned char c) { return c <= ' ' || c == 0x7F; }

// Splits the tail into `words` (kept in `storage`) after argv[0]. Returns the argument count
// including argv[0].
int split_tail(const char* tail, char* program, char (&storage)[kMaxTail + 1],
               char* (&argv)[kMaxTail / 2 + 3]) {
    size_t n = 0;
    while (n < kMaxTail && tail[n] != '\0') ++n;
    std::memcpy(storage, tail, n);
    storage[n] = '\0';
    int argc = 0;
    argv[argc++] = program;
    for (size_t i = 0; i < n;) {
        while (i < n && is_separator(static_cast<unsigned char>(storage[i]))) storage[i++] = '\0';
        if (i >= n) break;
        argv[argc++] = &storage[i];
        while (i < n && !is_separator(static_cast<unsigned char>(storage[i]))) ++i;
    }
    argv[argc] = nullptr;
    return argc;
}

uint16_t error_from_exec_errno(int error) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM: return kAccessDenied;
        case ENOEXEC: return kBadFormat;
        case ENOMEM:
        case E2BIG: return kInsufficientMemory;
        default: return kFileNotFound;
    }
}

}  // namespace

uint16_t dos_exec(const char* path, const char* tail, uint8_t* exit_code) {
    if (exit_code != nullptr) *exit_code = 0;
    if (path == nullptr) return kFileNotFound;
    if (tail == nullptr) tail = "";

    static char file[kMaxPath];
    const uint16_t found = find_program(path, file);
    if (found != 0) return found;

    ProgramState& p = program_state();
    if (p.started) {
        Machine& m = machine();
        MachineLock lock(m);
        if (m.program_depth >= kMaxProgramProcesses) return kInsufficientMemory;
    }

    static char storage[kMaxTail + 1];
    static char* argv[kMaxTail / 2 + 3];
    split_tail(tail, file, storage, argv);

    int code = 0;
    int32_t child = 0;
    const int error = os::run_program(file, argv, &code, &child);
    if (error != 0) return error_from_exec_errno(error);

    if (p.started) {
        Machine& m = machine();
        MachineLock lock(m);
        // A child that crashed did not take itself off the list.
        deregister_program(m, child);
        signal_change(m);
        if (quit_requested(m)) end_program_on_quit(m);
    }
    if (exit_code != nullptr) *exit_code = static_cast<uint8_t>(code);
    return 0;
}

}  // namespace pc
