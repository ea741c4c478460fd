// Shows a machine in the terminal of standard input and output and feeds it the terminal's
// keys, from a thread of the process that owns the machine: the thread, its loop and the
// opening and closing of the terminal. The parts: text cells (terminal_text), symbol pictures
// (terminal_symbols), pixel pictures (terminal_pixels), keys (terminal_input), colours and
// what the terminal can do (terminal_capabilities), stopping and resuming (terminal_suspend).
//
// The screen is checked every tick: text at once, a picture that changes at a steady rate,
// and a picture in pixels only once the terminal has taken in the one before, so that a slow
// link skips to the latest picture instead of queueing them.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <functional>

#include "host/front_ends.h"
#include "host/terminal/terminal_restore.h"
#include "host/terminal/terminal_state.h"

namespace host {
namespace {

constexpr int kTickMs = 10;  // input and screen checks
constexpr auto kSymbolInterval = std::chrono::milliseconds(50);
constexpr auto kPixelInterval = std::chrono::milliseconds(33);
constexpr int kNoteProcessesTicks = 25;
// After the way out, a machine that has not ended by then is ended the hard way, which skips
// the orderly close: the terminal is put back before that.
constexpr auto kQuitRestore = std::chrono::milliseconds(1000);

Terminal g_terminal;
bool g_open = false;

void update_screen(Terminal& t) {
    if (t.plain) {
        update_plain(t, false);
        return;
    }
    pc::Screen& s = *t.snapshot;
    const Clock::time_point now = Clock::now();
    if (!t.full && pc::video_generation(*t.m) == s.generation) return;
    const bool pixels = t.pictures != Pictures::symbols;
    if (!t.full && t.showing == Showing::picture && !s.text) {
        // A picture that changes is sent at a steady rate: the next frame comes in its time.
        if (now - t.last_picture < (pixels ? kPixelInterval : kSymbolInterval)) return;
        if (pixels && !output_drained()) return;
    }
    // Never a wait without a bound: a program stopped while it holds the lock must not keep
    // the keys (Ctrl-C three times) from being read.
    if (!pc::take_snapshot_within(*t.m, s, kLockWaitMs)) return;
    if (s.changed || t.full) {
        if (s.text) {
            draw_text(t, s);
        } else {
            if (pixels) draw_pixels(t, s);
            else draw_symbols(t, s);
            t.last_picture = now;
        }
    }
    if (s.bells != t.bell_count) {
        t.bell_count = s.bells;
        beep();
    }
}

void take_new_size(Terminal& t) {
    t.full = true;
    if (t.plain) return;  // lines of text fit any width
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
        if (t.pictures != Pictures::symbols && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            t.cell_width = ws.ws_xpixel / ws.ws_col;
            t.cell_height = ws.ws_ypixel / ws.ws_row;
        }
    }
    clearok(curscr, TRUE);
    t.full = true;
}

// After a stop (Ctrl-Z, `kill -STOP`) the front end's mode, screen and cursor again, once the
// process runs in the foreground; false while the terminal is still the shell's.
bool take_terminal_back(Terminal& t) {
    if (take_terminal_resumed()) t.resume_pending = true;
    if (!t.resume_pending) return true;
    // Resumed in the background (`kill -CONT` before `fg`): reading or setting the terminal
    // would stop the process again, and drawing would write over the shell.
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return false;
    // The shell had the terminal meanwhile, in its own mode and its own screen: the front
    // end's mode, screen and cursor again, and everything drawn anew.
    t.resume_pending = false;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t.program_mode);
    if (!t.plain) write_all(t, t.enter_screen + (t.cursor_shown == 0 ? t.hide_cursor : t.show_cursor));
    take_new_size(t);
    return true;
}

void run(Terminal& t) {
    int ticks = 0;
    while (!t.stop.load()) {
        if (terminal_was_restored() || !t.output_ok) {
            // Put back by a signal or gone: nothing may be drawn any more.
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            continue;
        }
        if (t.quit_at != Clock::time_point{} && Clock::now() - t.quit_at >= kQuitRestore) {
            restore_terminal_now();
            continue;
        }
        if (!take_terminal_back(t)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            continue;
        }
        if (++ticks % kNoteProcessesTicks == 0) note_machine_processes(t);
        read_keys(t, kTickMs);
        // Ctrl-Z among the keys stops the machine there and returns after `fg`: the screen
        // is the shell's until it has been taken back, and nothing may be drawn on it.
        if (!take_terminal_back(t)) continue;
        if (take_terminal_resized()) take_new_size(t);
        update_screen(t);
    }
}

// A dumb terminal: no ncurses, nothing asked of the terminal, nothing to restore but its mode.
void open_plain(Terminal& t) {
    arm_terminal_restore(STDOUT_FILENO, t.saved);
    set_terminal_restore_bytes("");
    set_up_plain(t);
    t.described.clear();
    t.enter_screen.clear();
    t.hide_cursor.clear();
    t.show_cursor.clear();
}

// ncurses on a terminal that can address its cursor; false when it cannot start.
bool open_cells(Terminal& t) {
    // The handlers go in first, so that ncurses leaves the signals to them.
    arm_terminal_restore(STDOUT_FILENO, t.saved);
    t.screen = newterm(nullptr, stdout, stdin);
    if (t.screen == nullptr) {
        disarm_terminal_restore();
        std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
        return false;
    }
    set_term(t.screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keypad in application mode, so that its Enter, slash and cursor keys can be told
    // from the others; the keys are decoded here, from the bytes, not by ncurses.
    keypad(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    set_up_colours(t);
    choose_glyphs(t);
    tcgetattr(STDIN_FILENO, &t.program_mode);
    t.resume_pending = false;
    t.depth = colour_depth();
    t.described = described_keys();
    t.enter_screen = capability("smcup") + capability("smkx");
    t.hide_cursor = capability("civis");
    t.show_cursor = capability("cnorm");
    set_terminal_restore_bytes(capability("sgr0") + capability("cnorm") + capability("rmcup") +
                               capability("rmkx"));
    return true;
}

}  // namespace

bool open_terminal(pc::Machine& m) {
    if (g_open) return false;
    Terminal& t = g_terminal;
    if (tcgetattr(STDIN_FILENO, &t.saved) != 0) return false;
    t.utf8 = choose_ctype(t);
    t.plain = plain_terminal_wanted();
    if (t.plain) open_plain(t);
    else if (!open_cells(t)) return false;

    t.m = &m;
    t.stop.store(false);
    t.pending.clear();
    t.queued.clear();
    for (Clock::time_point& b : t.breaks) b = {};
    t.quit_at = {};
    t.input_open = true;
    t.showing = Showing::nothing;
    t.full = true;
    t.cursor_shown = -1;
    t.first_row = 0;
    t.output_ok = true;
    t.symbols.reset();
    t.pixel_columns = t.pixel_rows = 0;
    // Symbols, and nothing heard from the terminal, until it is asked what it shows.
    t.pictures = Pictures::symbols;
    t.answers = TerminalAnswers{};
    t.answers_until = {};
    if (!t.plain) choose_pictures(t);
    if (t.snapshot == nullptr) t.snapshot = new pc::Screen;
    pc::take_snapshot(m, *t.snapshot);
    t.bell_count = t.snapshot->bells;
    note_machine_processes(t);
    update_screen(t);
    t.thread = new std::thread(run, std::ref(t));
    g_open = true;
    return true;
}

void close_terminal(pc::Machine&) {
    if (!g_open) return;
    Terminal& t = g_terminal;
    t.stop.store(true);
    t.thread->join();
    delete t.thread;
    t.thread = nullptr;
    if (t.plain) {
        // The last screen is written as it stands, in place of the printout at the end.
        if (!terminal_was_restored() && t.output_ok) update_plain(t, true);
    } else {
        if (!terminal_was_restored()) {
            if (t.showing == Showing::picture) clear_pixels(t);
            // The screen mode is left from an empty screen, the cursor at its top: a terminal
            // that was resized meanwhile (tmux) fits that screen to the shell's size again, and
            // with the cursor at the bottom, where ncurses puts it, it would keep the screen's
            // upper rows and bring them back into the shell's screen. The shell gets its cursor
            // back whatever the program left, and its keypad. ncurses' endwin is left out: it
            // would move the cursor to the last row of the shell's screen, erase it and leave the
            // screen mode a second time, so that the prompt lands at the bottom.
            const std::string leave = capability("rmcup");
            if (!leave.empty()) {
                write_all(t, "\x1b[0m\x1b[H\x1b[2J" + capability("cnorm") + capability("rmkx") + leave);
            } else {
                // Without a screen of its own the shell's lines follow below the program's.
                curs_set(1);
                endwin();
            }
        }
        delscreen(t.screen);
        t.screen = nullptr;
    }
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t.saved);
    disarm_terminal_restore();
    std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
    t.m = nullptr;
    g_open = false;
}

bool terminal_wrote_last_screen() { return g_terminal.plain && g_terminal.plain_written; }

}  // namespace host
