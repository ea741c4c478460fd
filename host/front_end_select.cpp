// Chooses the front end that shows a machine, and closes it again.
//
// auto: the window when a graphical display can be reached, else the terminal when standard
// input and output are terminals, else none. A display that was asked for but cannot open is
// reported in one line on standard error and the next one down is tried. With none the
// machine's clock is virtual: frames pass only as the program waits for them.
//
// Closing prints the last text screen to standard output after the window or the terminal
// has been given back, so an end screen or an error report stays visible.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/front_ends.h"
#include "host/utf8.h"
#include "pc/font.h"
#include "pc/front_end.h"

namespace pc {
namespace {

DisplayKind g_opened = DisplayKind::none;
bool g_open = false;

void say(const Machine& m, const char* text) {
    const char* name = m.program_name[0] != '\0' ? m.program_name : "pc";
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(sizeof m.program_name), name, text);
}

bool try_window(Machine& m, bool asked) {
    if (host::window_available() && host::open_window(m)) return true;
    if (asked) say(m, "cannot open a window; trying the terminal");
    return false;
}

bool try_terminal(Machine& m, bool asked) {
    if (host::terminal_available() && host::open_terminal(m)) return true;
    if (asked) say(m, "cannot show the machine in this terminal; running without a display");
    return false;
}

DisplayKind choose(Machine& m, const char* wanted) {
    std::string want = wanted != nullptr ? wanted : "";
    if (want != "" && want != "auto" && want != "window" && want != "terminal" && want != "none") {
        const std::string text = "unknown display \"" + want + "\" (auto, window, terminal, none); choosing one";
        say(m, text.c_str());
        want = "auto";
    }
    if (want == "none") return DisplayKind::none;
    if (want == "terminal") {
        return try_terminal(m, true) ? DisplayKind::terminal : DisplayKind::none;
    }
    if (want == "window") {
        if (try_window(m, true)) return DisplayKind::window;
        return try_terminal(m, true) ? DisplayKind::terminal : DisplayKind::none;
    }
    // auto: a display that is there but fails is worth a word; one that is not there is not.
    if (host::window_available()) {
        if (host::open_window(m)) return DisplayKind::window;
        say(m, "cannot open a window; trying the terminal");
    }
    if (host::terminal_available()) {
        if (host::open_terminal(m)) return DisplayKind::terminal;
        say(m, "cannot show the machine in this terminal");
    }
    say(m, "no window or terminal to show the machine; running without a display");
    return DisplayKind::none;
}

void set_display(Machine& m, DisplayKind kind) {
    MachineLock lock(m);
    m.display = kind;
    m.virtual_clock = kind == DisplayKind::none ? 1 : 0;
}

// The text screen up to the cursor's row, blanks at the ends of rows and empty rows at the
// end left out. On a graphics screen: the text that teletype output wrote over it (such as a
// run-time error report), its empty rows left out.
std::string last_text_screen(Machine& m) {
    std::string out;
    MachineLock lock(m);
    const bool text = m.mode.memory == VideoMemory::text;
    const int rows = text ? 25 : m.mode.text_rows;
    const int columns = text ? 80 : m.mode.text_columns;
    const int last_row = m.cursor_row < rows ? m.cursor_row : rows - 1;
    auto at = [&](int row, int col) -> uint8_t {
        return text ? m.text_memory[static_cast<size_t>(row) * 160 + col * 2]
                    : m.graphics_text[row][col];
    };
    size_t kept = 0;  // length of out up to the last row that is not empty
    for (int row = 0; row <= last_row; ++row) {
        int end = columns;
        while (end > 0 && (at(row, end - 1) == 0 || pc::codepage_unicode[at(row, end - 1)] == U' ')) --end;
        if (!text && end == 0) continue;
        for (int col = 0; col < end; ++col) {
            const uint8_t c = at(row, col);
            host::append_utf8(out, c == 0 ? U' ' : pc::codepage_unicode[c]);
        }
        if (end > 0) kept = out.size() + 1;
        out += '\n';
    }
    out.resize(kept);
    return out;
}

}  // namespace

DisplayKind open_front_end(Machine& m, const char* wanted) {
    // A front end that shows the machine runs it on the real clock from its first frame.
    {
        MachineLock lock(m);
        m.virtual_clock = 0;
    }
    const DisplayKind kind = choose(m, wanted);
    set_display(m, kind);
    g_opened = kind;
    g_open = true;
    return kind;
}

void close_front_end(Machine& m) {
    if (!g_open) return;
    g_open = false;
    if (g_opened == DisplayKind::window) host::close_window(m);
    if (g_opened == DisplayKind::terminal) host::close_terminal(m);
    const std::string screen = last_text_screen(m);
    if (!screen.empty()) {
        // A reader that has gone away must not turn the program's exit code into a signal.
        void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
        std::fwrite(screen.data(), 1, screen.size(), stdout);
        std::fflush(stdout);
        signal(SIGPIPE, previous);
    }
}

}  // namespace pc
