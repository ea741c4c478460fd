// The explanation of a run-time error, told on standard error after the end.
// Shared by the file services and the run-time error report; not for the programs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr size_t kMaxNoteFileName = 512;

// The file a DOS file service was last asked to open, named by the explanation of a file
// error (a longer name is cut short).
void note_file_name(const char* path);

// "lektor: run-time error 2: file not found: text03.tp" for `code`, into `out`.
void runtime_error_note(uint8_t code, char* out, size_t cap);

}  // namespace pc
