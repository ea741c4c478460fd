// The plain mode of a dumb terminal (TERM=dumb: a braille display, a screen reader's console,
// an editor's shell buffer), which can neither move its cursor nor colour a cell: each new or
// changed text screen is written as lines of text, top to bottom, once it has stood still for
// a moment (a program draws a screen in many steps); a change of colours alone (a menu's
// highlight moving) writes the row that now stands out; typing at a prompt writes what was
// typed, as a terminal echoes it. A graphics mode is told in one line. A locale that lacks a
// character (LC_ALL=C) gets the nearest ASCII one (a frame of '+', '-', '|').
// Keys are read byte by byte, without waiting for a line end, as in the other modes.
#include <cstdlib>
#include <cstring>

#include "host/front_ends.h"
#include "host/locale_text.h"
#include "host/screen_news.h"
#include "host/screen_text.h"
#include "host/terminal/terminal_state.h"

namespace host {
namespace {

// A screen is written once nothing changed for this long, or at the latest after kLongest.
constexpr auto kSettle = std::chrono::milliseconds(120);
constexpr auto kLongest = std::chrono::milliseconds(600);

// UTF-8 in the locale's character set: characters it lacks as their nearest ASCII ones.
std::string in_locale(const Terminal& t, const std::string& utf8) { return t.utf8 ? utf8 : in_locale_encoding(utf8); }

size_t characters(const std::string& utf8) {
    size_t n = 0;
    for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The screen's rows up to the last that is not empty, each on a line of its own; the last left
// open when the cursor stands at its end, as at a prompt, so that what is typed there follows
// on the same line.
std::string screen_lines(const pc::Screen& s, bool* open_line) {
    std::string rows[pc::kTextRows];
    int last = -1;
    for (int row = 0; row < pc::kTextRows; ++row) {
        rows[row] = trimmed_text_row(s, row);
        if (!rows[row].empty()) last = row;
    }
    std::string out;
    for (int row = 0; row <= last; ++row) out += rows[row] + "\n";
    *open_line = last >= 0 && s.cursor.visible && s.cursor.row == last &&
                 static_cast<size_t>(s.cursor.column) == characters(rows[last]);
    if (*open_line) out.pop_back();
    return out;
}

// What typing at a prompt did to the screen, as a terminal shows typing: characters added at
// the end of the cursor's row, or taken off its end (each as "\b \b"); false for any other
// change.
bool typed_at_prompt(const pc::Screen& was, const pc::Screen& now, std::string& out) {
    const int row = now.cursor.row;
    if (!now.cursor.visible || row < 0 || row >= pc::kTextRows || was.cursor.row != row) return false;
    for (int r = 0; r < pc::kTextRows; ++r) {
        if (r != row && trimmed_text_row(was, r) != trimmed_text_row(now, r)) return false;
    }
    const std::string before = trimmed_text_row(was, row), after = trimmed_text_row(now, row);
    if (static_cast<size_t>(now.cursor.column) != characters(after)) return false;
    if (after.compare(0, before.size(), before) == 0) {
        out = after.substr(before.size());
        return true;
    }
    if (before.compare(0, after.size(), after) == 0) {
        out.clear();
        for (size_t i = characters(before.substr(after.size())); i > 0; --i) out += "\b \b";
        return true;
    }
    return false;
}

std::string picture_line(const pc::Screen& s) {
    return "(a picture of " + std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels in " +
           std::to_string(s.colors) + " colours, no text)\n";
}

bool same_picture_kind(const pc::Screen& a, const pc::Screen& b) {
    return a.width == b.width && a.height == b.height && a.colors == b.colors;
}

void write_plain(Terminal& t, const pc::Screen& s) {
    pc::Screen& shown = *t.plain_shown;
    std::string out, typed;
    bool open_line = false;
    if (t.full || !t.plain_written || s.text != shown.text) {
        out = s.text ? screen_lines(s, &open_line) : picture_line(s);
    } else if (s.text && !same_text(shown, s)) {
        if (t.plain_open_line && typed_at_prompt(shown, s, typed)) {
            write_all(t, in_locale(t, typed));
            shown = s;
            return;
        }
        out = screen_lines(s, &open_line);
    } else if (s.text) {
        for (const std::string& row : highlight_news(shown, s)) out += row + "\n";
    } else if (!same_picture_kind(shown, s)) {
        out = picture_line(s);
    }
    if (!out.empty()) {
        // One empty line between screens, so that each is found where it begins.
        if (t.plain_written) out = (t.plain_open_line ? "\n\n" : "\n") + out;
        write_all(t, in_locale(t, out));
        t.plain_written = true;
        t.plain_open_line = open_line;
    }
    shown = s;
    t.full = false;
}

}  // namespace

bool plain_terminal_wanted() {
    const char* name = std::getenv("TERM");
    return name != nullptr && std::strcmp(name, "dumb") == 0;
}

void set_up_plain(Terminal& t) {
    if (t.plain_shown == nullptr) t.plain_shown = new pc::Screen;
    t.plain_written = false;
    t.plain_open_line = false;
    t.plain_pending = false;
    t.plain_generation = 0;
    t.program_mode = t.saved;
    // Each byte as it comes, nothing echoed, Ctrl-C and Ctrl-Z read as keys (the front end
    // keeps them for itself as in the other modes); output keeps its line ends.
    t.program_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.program_mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.program_mode.c_cc[VMIN] = 1;
    t.program_mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t.program_mode);
}

void update_plain(Terminal& t, bool now_or_never) {
    const Clock::time_point now = Clock::now();
    const uint32_t generation = pc::video_generation(*t.m);
    if (generation != t.plain_generation || t.full) {
        if (!t.plain_pending) t.plain_since = now;
        t.plain_pending = true;
        t.plain_generation = generation;
        t.plain_changed = now;
    }
    if (!t.plain_pending) return;
    if (!now_or_never && now - t.plain_changed < kSettle && now - t.plain_since < kLongest) return;
    pc::Screen& s = *t.snapshot;
    if (!pc::take_snapshot_within(*t.m, s, kLockWaitMs)) return;
    t.plain_pending = false;
    t.plain_generation = s.generation;
    write_plain(t, s);
    if (s.bells != t.bell_count) {
        t.bell_count = s.bells;
        write_all(t, "\a");
    }
}

}  // namespace host
