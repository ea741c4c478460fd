// The DOS services the programs use: command line, exit, text files, file size, program
// execution and the run-time error report.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// DOS error numbers the programs can meet.
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kDiskReadError = 100;

// --- command line ---
// Arguments as the program received them (argument 0 is the program's name); an index past
// the last gives "". A child started with dos_exec gets its tail split at blanks and control
// characters into arguments 1, 2, ...
int dos_argument_count();  // without argument 0
const char* dos_argument(int index);

// --- ending ---
// Ends the program with `code`: the machine is told, the front end (when this process owns
// it) shows the last screen and restores the terminal, and the process exits.
[[noreturn]] void dos_exit(uint8_t code);

// Writes "Runtime error NNN at SSSS:OOOO." and a line end at the cursor, through the DOS
// console (teletype, so also over a graphics screen), and ends the program with exit code
// `code`.
[[noreturn]] void runtime_error(uint8_t code, uint16_t segment, uint16_t offset);

// Maps an errno of os:: from an open or read to the DOS error number (2, 3, 5, 100).
uint16_t dos_error_from_errno(int error, const char* path);

// --- text files: buffered byte reading with one byte of look-ahead ---
// Reading when no byte is left gives 1Ah and does not move on; the look-ahead shows the end
// of the file when no byte is left or the next byte is 1Ah. Only regular files open (anything
// else that exists is "access denied"), and reading stops at the size the file had when it
// was opened, so a file that grows while it is read still ends. The file is read a large
// block at a time and the byte reads below take a byte of the block in place, so that a file
// of gigabytes is read at the speed of memory.
struct TextFile {
    int fd = -1;          // the handle of os::open_file, -1 when none
    uint16_t error = 0;   // the DOS error of the last failed operation, 0 when none
    size_t pos = 0;       // next byte in buf
    size_t len = 0;       // bytes in buf
    bool at_end = false;  // no byte is left after buf
    uint64_t left = 0;    // bytes of the size found at the open not yet read into buf
    uint8_t buf[1 << 20];
};

// Opens `path` for reading only. Returns 0 or the DOS error number.
uint16_t text_open(TextFile& f, const char* path);
// The next block into buf once it is used up (pos == len): len is 0 after it when no byte
// is left. A failed read sets f.error.
void text_fill(TextFile& f);
// The next byte, taken; 1Ah when no byte is left. A failed read sets f.error and gives 1Ah.
inline uint8_t text_read(TextFile& f) {
    if (f.pos == f.len) text_fill(f);
    return f.pos < f.len ? f.buf[f.pos++] : 0x1A;
}
// The next byte without taking it; 1Ah when no byte is left.
inline uint8_t text_peek(TextFile& f) {
    if (f.pos == f.len) text_fill(f);
    return f.pos < f.len ? f.buf[f.pos] : 0x1A;
}
// True when no byte is left or the next byte is 1Ah.
inline bool text_eof(TextFile& f) { return text_peek(f) == 0x1A; }
// Takes every byte up to the next `stop` or 1Ah (left to be read) or the end, as text_read
// would one by one, but a block at a time.
void text_skip_to(TextFile& f, uint8_t stop);
void text_close(TextFile& f);

// The size of a file in bytes, opened without write access (a regular file only, as for
// text_open). Returns 0 or the DOS error.
uint16_t file_size(const char* path, int32_t& size);

// Makes `path` the current folder (interrupt 21h function 3Bh); programs started afterwards
// inherit it. Returns 0 or the DOS error number.
uint16_t dos_change_folder(const char* path);

// --- program execution (interrupt 21h function 4Bh) ---
// Runs `path` with `tail` as its whole command tail on this machine (same screen, same
// keyboard buffer) and waits for it. A path without a "/" is looked for in the folder of this
// program's own executable only, never in the current folder; a ".exe" ending that names no
// file is also tried without it, so "lektor.exe" finds the program "lektor" beside the menu.
// The program is started directly, never through a shell. Returns 0 when the program ran,
// else the DOS error number (2 when it was not found), and what was looked for where is
// told on standard error after the end. `exit_code` receives the child's exit code.
uint16_t dos_exec(const char* path, const char* tail, uint8_t* exit_code = nullptr);

}  // namespace pc
