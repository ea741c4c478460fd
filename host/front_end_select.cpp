// Chooses the front end that shows a machine from the table (front_ends.h), and closes it
// again.
//
// auto: the first front end of the table that can show the machine here (the page in the
// page's build; natively the window when a graphical display can be reached, else the
// terminal when standard input and output are terminals), else none. A display asked for by
// name is that one or, said in one line, none at all: the process ends (so does auto at a
// terminal whose TERM is unknown). The clock is chosen apart from the display: a shown machine runs on the real
// clock from its first frame, with none frames pass only as the program waits for them.
//
// Closing prints the last text screen to standard output after the window or the terminal
// has been given back, so an end screen or an error report stays visible, and then the
// machine's end notes to standard error.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/front_ends.h"
#include "host/last_screen.h"
#include "host/locale_text.h"
#include "host/say_as.h"
#include "pc/model/display.h"
#include "pc/model/front_end.h"

namespace pc {
namespace {

const host::FrontEnd* g_opened = nullptr;

void say(Machine& m, const std::string& text) {
    char name[kProgramNameSize];
    program_name(m, name);
    host::say_as(name[0] != '\0' ? name : "pc", text);
}

const host::FrontEnd* named(const std::string& name) {
    for (const host::FrontEnd& f : host::front_ends()) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

const host::FrontEnd& none() { return host::front_ends().back(); }

int g_refusal_exit_code = 1;

// Nothing is shown where a person expects to see the machine: the reason in one line, and
// the process ends before anything runs.
[[noreturn]] void refuse(Machine& m, const std::string& why) {
    say(m, why);
    std::fflush(nullptr);
    std::exit(g_refusal_exit_code);
}

std::string unusable(const host::FrontEnd& f) { return f.unusable != nullptr ? f.unusable() : ""; }

// The front end asked for by name, or a refusal saying why it cannot show the machine.
const host::FrontEnd& asked_for(Machine& m, const host::FrontEnd& f) {
    if (f.kind == DisplayKind::none) return f;
    if (f.available()) {
        if (f.open(m)) return f;
        refuse(m, f.failure);
    }
    const std::string why = unusable(f);
    refuse(m, std::string(f.failure) + ": " + (why.empty() ? f.absent : why.c_str()));
}

// auto: the first front end of the table that shows the machine. One that is not there is
// not worth a word; one that is there but fails, or that is expected and cannot be used (a
// display named that cannot be reached), is, in the line of the one that shows the machine
// instead. A person at a terminal that cannot show it (TERM unknown) is told what to try
// instead of a machine run unseen.
const host::FrontEnd& first_available(Machine& m) {
    const auto table = host::front_ends();
    std::string passed;  // why the front ends before the one chosen did not show the machine
    auto note = [&](const std::string& why) { passed += (passed.empty() ? "" : "; ") + why; };
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const host::FrontEnd& f = table[i];
        if (!f.available()) {
            const std::string why = unusable(f);
            if (why.empty()) continue;
            if (table[i + 1].kind == DisplayKind::none) refuse(m, passed.empty() ? why : passed + "; " + why);
            note(why);
            continue;
        }
        // Said before the front end opens: a terminal's screen would cover it.
        if (!passed.empty()) say(m, passed + "; showing the machine in the " + f.name);
        passed.clear();
        // A user in a terminal that shows pictures may have meant it.
        const bool pixels_here = f.kind == DisplayKind::window && host::terminal_shows_pixels();
        if (f.open(m)) {
            if (pixels_here) say(m, "showing the machine in a window; PC_DISPLAY=terminal shows it here");
            return f;
        }
        note(f.failure);
    }
    say(m, "no window or terminal to show the machine" + (passed.empty() ? std::string() : " (" + passed + ")") +
               "; running without a display");
    return none();
}

const host::FrontEnd& choose(Machine& m, const char* wanted) {
    std::string want = wanted != nullptr ? wanted : "";
    const host::FrontEnd* asked = want == "" || want == "auto" ? nullptr : named(want);
    if (want != "" && want != "auto" && asked == nullptr) {
        std::string names;
        for (const host::FrontEnd& f : host::front_ends()) {
            // The page is named only where it can be: in the page.
            if (f.kind != DisplayKind::page || f.available()) names += std::string(", ") + f.name;
        }
        say(m, "unknown display \"" + want + "\" (auto" + names + "); choosing one");
    }
    return asked != nullptr ? asked_for(m, *asked) : first_available(m);
}

}  // namespace

DisplayKind open_front_end(Machine& m, const char* wanted, int refusal_exit_code) {
    g_refusal_exit_code = refusal_exit_code;
    // A front end that shows the machine runs it on the real clock from its first frame.
    set_frame_clock(m, FrameClock::real);
    const host::FrontEnd& f = choose(m, wanted);
    set_display(m, f.kind);
    if (f.kind == DisplayKind::none) set_frame_clock(m, FrameClock::virtual_frames);
    g_opened = &f;
    return f.kind;
}

void join_front_end(Machine& m, DisplayKind shown) {
    for (const host::FrontEnd& f : host::front_ends()) {
        if (f.kind == shown && f.join != nullptr) f.join(m);
    }
}

void close_front_end(Machine& m) {
    if (g_opened == nullptr) return;
    const host::FrontEnd& f = *g_opened;
    g_opened = nullptr;
    f.close(m);
    if (!f.tells_the_end) return;
    auto snapshot = std::make_unique<Screen>();
    take_snapshot(m, *snapshot);
    // A dumb terminal has the last text screen as its last lines already.
    const bool written = f.kind == DisplayKind::terminal && snapshot->text && host::terminal_wrote_last_screen();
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
