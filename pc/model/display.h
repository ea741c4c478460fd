// The display interface: all that a front end (the window, the terminal, screenshots, the
// last text screen printed at the end) sees of a machine and does to it.
//
// A front end takes snapshots of the screen into a Screen of its own: everything the picture
// depends on, copied with the machine's lock held, and which rows changed since the snapshot
// the same Screen held before, so that only those are converted and sent. Rendering works on
// the snapshot. Keys go in through push_key, the end through quit_machine. The machine itself
// stays opaque here: a front end includes this header, never machine.h.
//
// Who calls what: a front end's own thread (the window's, the terminal's) calls the calls
// without a suffix, which take the lock, or the `_within` ones, which give up after a bound so
// that a program stopped or stuck while it holds the lock never freezes the front end. The
// `_locked` calls are for a caller that holds the lock already: the runner while it answers a
// key script (pcrun, the page's script), and the platform's own int 16h 05h.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

namespace pc {

struct Machine;

// Which front end shows the machine (host/front_ends.h has one entry for each).
enum class DisplayKind : uint8_t { none = 0, window = 1, terminal = 2, page = 3 };

// How the machine's frames pass: on the real clock (60 a second), or virtually, only as the
// program waits for them (no display, or a key script that plays, so that a run repeats).
enum class FrameClock : uint8_t { real = 0, virtual_frames = 1 };

// The colour text screen: 80 x 25 cells of (character, attribute), shown in 8 x 16 glyphs.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextRowBytes = kTextColumns * 2;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// The largest picture of any mode (text mode is 640 x 400).
constexpr int kMaxScreenWidth = 1024;
constexpr int kMaxScreenHeight = 768;
// Text written over graphics by teletype output: at most one character per 8 x 8 pixels.
constexpr int kMaxOverlayColumns = kMaxScreenWidth / 8;
constexpr int kMaxOverlayRows = kMaxScreenHeight / 8;
constexpr int kProgramNameSize = 32;

// The 16 colours of the colour text screen, 0x00RRGGBB: bit 0 blue, 1 green, 2 red at two
// thirds of full strength, bit 3 adds a third to all three; colour 6 has half its green.
constexpr uint32_t text_colour(int i) {
    const uint32_t hi = (i & 8) ? 0x55 : 0;
    const uint32_t r = ((i & 4) ? 0xAA : 0) + hi;
    const uint32_t g = i == 6 ? 0x55 : ((i & 2) ? 0xAA : 0) + hi;
    const uint32_t b = ((i & 1) ? 0xAA : 0) + hi;
    return (r << 16) | (g << 8) | b;
}

struct ScreenCursor {
    int column = 0;  // the BIOS cursor, 0-based
    int row = 0;
    uint8_t start = 0;  // its shape as function 01h set it
    uint8_t end = 0;
    bool visible = false;  // the shape shows at all: start bit 5 clear and start <= end
    // When visible: the scan lines of a 16-line cell it covers (a shape within lines 0-7 is
    // in terms of an 8-line cell and is stretched).
    int first_line = 0;
    int last_line = 0;
};

struct Screen {
    uint32_t generation = 0;  // the machine's video generation when the snapshot was taken

    // The mode.
    uint16_t ax = 3;       // AX and BX of the last mode set
    uint16_t bx = 0;
    uint8_t mode = 3;      // AL, or BX for AX = 0070h
    bool text = true;      // the colour text screen (else a graphics mode)
    int width = kTextColumns * kCellWidth;  // pixels of the picture (text mode: 80 x 8)
    int height = kTextRows * kCellHeight;   // (text mode: 25 x 16)
    int colors = 16;       // 2, 4, 16 or 256
    int char_height = 16;  // glyph height of teletype output in graphics modes

    // The colours the pixels' indices name (text mode: the 16 text colours), RGB 0..255.
    uint8_t palette[256][3] = {};

    // Text mode: (character, attribute) of every cell.
    uint8_t cells[kTextRows][kTextRowBytes] = {};
    // Graphics modes: the colour index of every pixel, `width` a row, already cut to the
    // mode's colours (a 2-colour planar mode shows plane 0).
    uint8_t pixels[kMaxScreenWidth * kMaxScreenHeight] = {};
    // Graphics modes: the characters teletype output drew (0: none), by text row and column.
    int overlay_rows = 0;
    int overlay_columns = 0;
    uint8_t overlay[kMaxOverlayRows][kMaxOverlayColumns] = {};

    ScreenCursor cursor;
    uint32_t bells = 0;                  // BELs written so far
    char program[kProgramNameSize] = {};  // the first program's name, for a title

    // What differs from the snapshot this Screen held before: rows of cells in text mode,
    // rows of pixels in graphics modes (every row after a change of mode, size or colours).
    bool row_changed[kMaxScreenHeight] = {};
    bool changed = true;  // anything at all (rows, overlay, cursor, mode, colours)
};

// The screen of `m` into `s`: copied and decoded with the lock held.
void take_snapshot(Machine& m, Screen& s);
// The same for a caller that holds the lock already (the runner's key script).
void take_snapshot_locked(const Machine& m, Screen& s);
// The same if the lock can be had within `ms` milliseconds; false, `s` untouched, when not.
bool take_snapshot_within(Machine& m, Screen& s, int ms);

// The video generation now: a snapshot can only differ from one taken at `generation` when
// this has moved on (every change of the screen, the cursor and every bell raise it).
uint32_t video_generation(const Machine& m);

// A key from the keyboard into the BIOS buffer: (scan code << 8) | character. False when the
// buffer is full and the key is lost.
bool push_key(Machine& m, uint16_t word);
// The same for a caller that holds the lock already (the runner's key script, int 16h 05h).
bool push_key_locked(Machine& m, uint16_t word);
// Pushes `words` in order for as long as the buffer takes them, if the lock can be had within
// `ms` milliseconds: how many it took (the rest are for later), or -1 when the lock could not
// be had.
int push_keys_within(Machine& m, const uint16_t* words, int count, int ms);

// The front end chosen shows the machine from now on (none: nothing shows it, and no key can
// come but from a key script).
void set_display(Machine& m, DisplayKind kind);
// How frames pass from now on; chosen apart from the display (the front-end choice gives a
// shown machine the real clock and an unshown one the virtual; a key script that plays in the
// page runs on the virtual clock while the page shows it).
void set_frame_clock(Machine& m, FrameClock clock);

// The first program's name ("" before one has started), for titles and messages.
void program_name(Machine& m, char (&out)[kProgramNameSize]);

// The lines a program left for standard error, to be told once the front end has given the
// terminal back (a program that could not be started, what a run-time error means), in the
// order they came: copied into `out` and taken off the machine. Returns how many.
constexpr int kEndNotes = 4;
constexpr size_t kEndNoteSize = 1024;
int take_end_notes(Machine& m, char (&out)[kEndNotes][kEndNoteSize]);

// Why the program that owns the front end ended, for a front end that keeps its last screen
// in view after a failure: its exit code (0 until it ends) and the last end note, left on the
// machine ("" when there is none).
int end_exit_code(Machine& m, char (&reason)[kEndNoteSize]);

// The user closed the front end: every program on the machine ends at once. Call it from
// the front end's thread without the lock; it only marks the machine and wakes every party.
// Each program ends with `exit_code` (0 for a closed window; 130, as for an interrupt, for the
// terminal's Ctrl-C three times) at its next key wait, key test, retrace start or host
// report; close_window / close_terminal is still called as usual from the thread that ends
// the program. A program that shows no sign of life within two seconds is ended the hard way
// by the process that showed it.
void quit_machine(Machine& m, uint8_t exit_code = 0);
bool quit_requested(const Machine& m);
// The exit code the quit asked for.
int quit_exit_code(const Machine& m);
// The terminal's way out (Ctrl-C three times): the shell's code for an interrupt.
constexpr uint8_t kInterruptExitCode = 130;

// The processes of the programs running on `m` (parent first), read without the lock so that
// a stuck program cannot hold it up: for a front end that stops and resumes the whole machine
// with the terminal's job control. Returns how many it wrote to `out`. At most
// kMaxProgramProcesses programs run on a machine at once (a program's start of one more fails).
constexpr int kMaxProgramProcesses = 8;
int program_processes(const Machine& m, int32_t (&out)[kMaxProgramProcesses]);

}  // namespace pc
