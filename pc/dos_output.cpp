// The DOS standard output onto the screen, and the run-time error report.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/program.h"
#include "pc/runner_reports.h"
#include "pc/runtime_error_note.h"

namespace pc {
namespace {

// Bytes on their way to the screen, passed to the transcript in runs.
struct Outgoing {
    uint8_t bytes[256];
    size_t count = 0;

    void flush() {
        if (count > 0) write_transcript(bytes, count);
        count = 0;
    }
    void put(uint8_t b) {
        Registers r;
        r.ax = static_cast<uint16_t>(0x0E00 | b);
        r.bx = 0x0007;
        int10(r);
        bytes[count++] = b;
        if (count == sizeof bytes) flush();
    }
};

}  // namespace

void dos_write(const void* bytes, size_t count) {
    Outgoing out;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        if (p[i] == '\n') out.put('\r');
        out.put(p[i]);
    }
    out.flush();
}

void dos_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n >= static_cast<int>(sizeof text)) {
        // Longer than the usual line: format it once more into room of its size.
        std::string long_text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(long_text.data(), long_text.size(), format, again);
        dos_write(long_text.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        dos_write(text, static_cast<size_t>(n));
    }
    va_end(again);
}

void runtime_error(uint8_t code, uint16_t segment, uint16_t offset) {
    char text[48];
    int n = std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\n",
                          static_cast<unsigned>(code), static_cast<unsigned>(segment),
                          static_cast<unsigned>(offset));
    dos_write(text, static_cast<size_t>(n));
    char note[kEndNoteSize];
    runtime_error_note(code, note, sizeof note);
    if (program_state().started) {
        Machine& m = machine();
        MachineLock lock(m);
        add_end_note(m, note);
    } else {
        std::fprintf(stderr, "%s\n", note);
    }
    dos_exit(code);
}

}  // namespace pc
