// Program execution: a child program on the same machine, and the parent waits for it.
//
// The child is started directly (no shell, no search of PATH, a bare name only from the
// folder of the parent's own executable) on the same machine, so it shares the screen and
// the key buffer. Its command tail is split at blanks and control characters
// into its arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/program.h"
#include "pc/program_folder.h"
#include "pc/model/quoted_text.h"
#include "pc/os/os.h"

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

// Finds the program file: a path with a "/" as given; a bare name beside this program's own
// executable, never in the current folder (where anyone may have left a file of that name).
// A ".exe" ending that names no file is tried without it. Returns 0 and the file in `out`,
// or the DOS error with the files looked for in `tried`.
uint16_t find_program(const char* path, char (&out)[kMaxPath], char (&tried)[kMaxPath * 2]) {
    tried[0] = '\0';
    const size_t length = std::strlen(path);
    if (length == 0) return kFileNotFound;
    const bool has_slash = std::strchr(path, '/') != nullptr;
    const char* folder = has_slash ? "" : own_folder();
    if (!has_slash && folder[0] == '\0') {
        std::snprintf(tried, sizeof tried, "(the program's own folder is unknown)");
        return kFileNotFound;
    }
    const char* join = has_slash || folder[std::strlen(folder) - 1] == '/' ? "" : "/";
    const int n = std::snprintf(out, kMaxPath, "%s%s%s", folder, join, path);
    if (n < 0 || static_cast<size_t>(n) >= kMaxPath) return kPathNotFound;
    std::snprintf(tried, sizeof tried, "%s", out);
    int error = os::program_file_error(out);
    if (error != 0 && error != os::kNotRunnable && ends_with_exe(path, length)) {
        out[std::strlen(out) - 4] = '\0';
        const size_t at = std::strlen(tried);
        std::snprintf(tried + at, sizeof tried - at, " and %s", out);
        error = os::program_file_error(out);
    }
    if (error == os::kNotRunnable) return kAccessDenied;
    return error != 0 ? dos_error_from_errno(error, out) : 0;
}

// Tells, once the machine's front end is gone, what could not be started: `where` says where
// it was looked for, or the file found, and `why` what was wrong.
void note_cannot_start(const char* path, const std::string& where, const char* why) {
    const ProgramState& p = program_state();
    char note[kEndNoteSize];
    // A longer note is cut short.
    if (std::snprintf(note, sizeof note, "%s: cannot start %s: %s: %s", p.name, quoted_text(path).c_str(),
                      where.c_str(), why) < 0) {
        return;
    }
    if (!p.started) {
        std::fprintf(stderr, "%s\n", note);
        return;
    }
    Machine& m = machine();
    MachineLock lock(m);
    add_end_note(m, note);
}

void note_not_started(const char* path, const char* tried, uint16_t error) {
    note_cannot_start(path, "looked for " + quoted_text(tried),
                      error == kAccessDenied ? "not an executable file" : "no such file");
}

// A file found that the system would not run (a broken copy, another processor's program).
void note_not_run(const char* path, const char* file, int error) {
    const char* why = error == ENOEXEC                    ? "not a program this system can run"
                      : error == ENOMEM || error == E2BIG ? "not enough memory"
                      : error == EACCES || error == EPERM ? "not an executable file"
                                                          : std::strerror(error);
    note_cannot_start(path, quoted_text(file), why);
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
    static char tried[kMaxPath * 2];
    const uint16_t found = find_program(path, file, tried);
    if (found != 0) {
        note_not_started(path, tried, found);
        return found;
    }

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
    if (error != 0) {
        note_not_run(path, file, error);
        return error_from_exec_errno(error);
    }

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
