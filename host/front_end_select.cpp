// Chooses the front end that shows a machine, and closes it again.
//
// auto: the window when a graphical display can be reached, else the terminal when standard
// input and output are terminals, else none. A display that was asked for but cannot open is
// reported in one line on standard error and the next one down is tried. With none the
// machine's clock is virtual: frames pass only as the program waits for them.
//
// Closing prints the last text screen to standard output after the window or the terminal
// has been given back, so an end screen or an error report stays visible, and then the
// machine's end notes to standard error.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/front_ends.h"
#include "host/last_screen.h"
#include "host/locale_text.h"
#include "pc/model/display.h"
#include "pc/model/front_end.h"
#include "pc/model/quoted_text.h"

namespace pc {
namespace {

using pc::quoted_text;

DisplayKind g_opened = DisplayKind::none;
bool g_open = false;

void say(Machine& m, const char* text) {
    char name[kProgramNameSize];
    program_name(m, name);
    std::fprintf(stderr, "%s: %s\n", quoted_text(name[0] != '\0' ? name : "pc").c_str(), quoted_text(text).c_str());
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
        const std::string text = "unknown display \"" + quoted_text(want) + "\" (auto, window, terminal, none); choosing one";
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
        // A user in a terminal that shows pictures may have meant it.
        const bool pixels_here = host::terminal_shows_pixels();
        if (host::open_window(m)) {
            if (pixels_here) say(m, "showing the machine in a window; PC_DISPLAY=terminal shows it here");
            return DisplayKind::window;
        }
        say(m, "cannot open a window; trying the terminal");
    }
    if (host::terminal_available()) {
        if (host::open_terminal(m)) return DisplayKind::terminal;
        say(m, "cannot show the machine in this terminal");
    }
    say(m, "no window or terminal to show the machine; running without a display");
    return DisplayKind::none;
}

}  // namespace

DisplayKind open_front_end(Machine& m, const char* wanted) {
    // A front end that shows the machine runs it on the real clock from its first frame.
    set_display(m, DisplayKind::window);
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
    auto snapshot = std::make_unique<Screen>();
    take_snapshot(m, *snapshot);
    // A dumb terminal has the last text screen as its last lines already.
    const bool written = g_opened == DisplayKind::terminal && snapshot->text && host::terminal_wrote_last_screen();
    // In the characters the user's locale has, as the terminal showed the screen.
    const std::string screen = written ? std::string() : host::in_users_locale(host::last_text_screen(*snapshot));
    if (!screen.empty()) {
        // A reader that has gone away must not turn the program's exit code into a signal.
        void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
        std::fwrite(screen.data(), 1, screen.size(), stdout);
        std::fflush(stdout);
        signal(SIGPIPE, previous);
    }
    std::fflush(stdout);
    static char notes[kEndNotes][kEndNoteSize];
    const int n = take_end_notes(m, notes);
    for (int i = 0; i < n; ++i) std::fprintf(stderr, "%s\n", notes[i]);
}

}  // namespace pc
