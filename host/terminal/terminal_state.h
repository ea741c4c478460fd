// What the parts of the terminal front end share: the state of the one terminal shown, and
// the functions each part gives the others. Only the files of host/terminal include this.
#pragma once

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/cell_colours.h"
#include "host/terminal/pixel_picture.h"
#include "host/terminal/symbol_picture.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/text_rows.h"
#include "pc/model/display.h"

namespace host {

using Clock = std::chrono::steady_clock;

enum class Showing { nothing, text, too_small, picture };
// How graphics modes are drawn: as block symbols in cells, or in pixels by one of the two
// image protocols.
enum class Pictures { symbols, sixel, kitty };

constexpr int kTextBytes = pc::kTextRows * pc::kTextRowBytes;

struct Terminal {
    pc::Machine* m = nullptr;
    SCREEN* screen = nullptr;
    // Made with new and deleted once joined: a process that exits without closing the
    // terminal must not meet a running thread's destructor.
    std::thread* thread = nullptr;
    std::atomic<bool> stop{false};
    termios saved{};
    termios program_mode{};  // raw, no echo: the mode the front end sets up
    bool resume_pending = false;  // resumed after a stop, not yet set up again (in the background)
    std::string saved_ctype;
    bool utf8 = true;
    bool colour = false;    // text mode in colour pairs
    bool pairs16 = false;   // 16 foregrounds in the pairs (else bold for the bright ones)
    Depth depth = Depth::mono;
    Pictures pictures = Pictures::symbols;
    int cell_width = 0, cell_height = 0;  // pixels of a cell where the terminal tells them
    int sixel_width = 0, sixel_height = 0;  // the largest sixel image, 0 where not told
    int colour_registers = 256;           // colours a sixel image may have
    std::string graphics_choice;          // PC_TERMINAL_GRAPHICS, "auto" when not set
    ScaleMode scale = ScaleMode::sharp;   // PC_SCALE, for pictures in pixels
    TerminalAnswers answers;              // what the terminal answered so far
    Clock::time_point answers_until{};    // answers still awaited until then
    bool registers_asked = false;         // the sixel colour registers were asked for
    std::vector<TerminalKey> described;
    std::string enter_screen;  // what puts the terminal into its screen mode again
    std::string hide_cursor, show_cursor;
    // What each byte of the code page is shown as: its character, or where the locale cannot
    // show that, a line-drawing character of the terminal (ACS) or '?'.
    wchar_t shown[256] = {};
    const cchar_t* line_drawing[256] = {};

    // keys
    std::vector<uint8_t> pending;
    Clock::time_point last_byte{};
    std::vector<uint16_t> queued;
    bool input_open = true;
    Clock::time_point breaks[3] = {};  // the last three Ctrl-C, for the way out
    Clock::time_point quit_at{};       // when they ended the machine

    // screen
    Showing showing = Showing::nothing;
    bool full = true;
    uint32_t bell_count = 0;
    int cursor_shown = -1;   // the curs_set state last asked for
    int small_columns = 0, small_rows = 0;
    uint8_t cells[kTextBytes] = {};
    int first_row = 0;       // text mode: the first of the 25 rows in view
    int text_left = 0, text_top = 0;  // text mode: where the screen's top-left cell stands
    pc::Screen* snapshot = nullptr;  // the machine's screen as last taken (on the heap: 1 MB)
    std::unique_ptr<SymbolPicture> symbols;
    std::vector<SymbolCell> picture, shown_picture;
    std::vector<uint8_t> unglyphed;  // the screen without the glyphs of the text over it
    PictureLayout layout;
    std::vector<uint8_t> scaled;     // pixel pictures at their size on the screen
    std::vector<uint32_t> rgb;
    PixelLayout pixel_layout;
    int pixel_columns = 0, pixel_rows = 0;  // the terminal's size when it was placed
    Clock::time_point last_picture{};
    std::string out;
    bool output_ok = true;

    // plain mode (TERM=dumb): lines of text, no ncurses
    bool plain = false;
    pc::Screen* plain_shown = nullptr;  // the screen as last written (on the heap: 1 MB)
    bool plain_written = false;
    bool plain_open_line = false;  // the last line written ends at the cursor, no line end yet
    bool plain_pending = false;  // the screen changed since it was last written
    uint32_t plain_generation = 0;
    Clock::time_point plain_since{}, plain_changed{};
};

// --- output (terminal_output.cpp) ---
// Writes past ncurses, all of it, unless the terminal is gone.
void write_all(Terminal& t, const std::string& bytes);
// Whether the terminal has taken in most of what was sent: a picture is only sent then, so
// that a slow link skips to the latest picture instead of queueing them.
bool output_drained();
// A string capability of the terminal's description, "" where it has none.
std::string capability(const char* name);
void set_cursor(Terminal& t, int visibility);

// --- colours and what the terminal can do (terminal_capabilities.cpp) ---
Depth colour_depth();
void set_up_colours(Terminal& t);
bool choose_ctype(Terminal& t);
// Asks the terminal which image protocol it shows and the size of its cells; before the
// thread starts, with a short time-out. PC_TERMINAL_GRAPHICS overrides the choice.
void choose_pictures(Terminal& t);
// Answers that came after the wait, taken out of the keys read (they are no keys), and the
// choice made again with them once all are in or the wait for them is over. True while the
// keys read end in the start of an answer still awaited: its rest may come in a later read.
bool take_late_answers(Terminal& t);

// --- text cells (terminal_text.cpp) ---
void choose_glyphs(Terminal& t);
void draw_text(Terminal& t, const pc::Screen& s);
// The smallest terminal a screen is shown in; smaller gets a message until enlarged.
constexpr int kLeastColumns = pc::kTextColumns;
constexpr int kLeastRows = 16;
void show_too_small(Terminal& t);

// --- symbol pictures (terminal_symbols.cpp) ---
void draw_symbols(Terminal& t, const pc::Screen& s);

// --- pixel pictures (terminal_pixels.cpp) ---
void draw_pixels(Terminal& t, const pc::Screen& s);
// What removes the pictures shown in pixels before the screen shows text again.
void clear_pixels(Terminal& t);

// --- keys (terminal_input.cpp) ---
void read_keys(Terminal& t, int timeout_ms);
std::vector<TerminalKey> described_keys();

// --- plain mode for a dumb terminal (terminal_plain.cpp) ---
bool plain_terminal_wanted();
// The terminal's mode for it, set.
void set_up_plain(Terminal& t);
// Writes the screen once it has settled (at once with `now_or_never`, at the end).
void update_plain(Terminal& t, bool now_or_never);

// --- stopping and resuming (terminal_suspend.cpp) ---
// Ctrl-Z: stops every process of the machine and this one, with the terminal as it was
// found; back from `fg`, resumes them all and draws everything again. Nothing where no shell
// could resume them (the process group of the session's leader).
void suspend_machine(Terminal& t);
// The machine's processes, kept where the SIGTSTP handler finds them.
void note_machine_processes(Terminal& t);

}  // namespace host
