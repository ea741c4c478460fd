// The line that explains a run-time error on standard error once the front end is gone: the
// screen shows only "Runtime error 002 at 1000:0040.", so the user is told in words which
// program ended, with which error, and on which file where one was being opened.
#include "pc/runtime_error_note.h"

#include <cstdio>

#include "pc/model/quoted_text.h"
#include "pc/program.h"

namespace pc {
namespace {

char g_file_name[kMaxNoteFileName];

// What a run-time error code means; nullptr for one without words of its own.
const char* meaning(uint8_t code) {
    switch (code) {
        case 2: return "file not found";
        case 3: return "path not found";
        case 4: return "too many open files";
        case 5: return "access denied";
        case 100: return "disk read error";
        case 207: return "invalid floating-point operation (a number too large to round)";
        default: return nullptr;
    }
}

bool is_file_error(uint8_t code) { return (code >= 2 && code <= 5) || code == 100; }

}  // namespace

void note_file_name(const char* path) {
    std::snprintf(g_file_name, sizeof g_file_name, "%s", path != nullptr ? path : "");
}

void runtime_error_note(uint8_t code, char* out, size_t cap) {
    const char* name = program_state().name;
    const char* words = meaning(code);
    const bool with_file = is_file_error(code) && g_file_name[0] != '\0';
    std::snprintf(out, cap, "%s: run-time error %u%s%s%s%s", name, static_cast<unsigned>(code),
                  words != nullptr ? ": " : "", words != nullptr ? words : "",
                  with_file ? ": " : "", with_file ? quoted_text(g_file_name).c_str() : "");
}

}  // namespace pc
