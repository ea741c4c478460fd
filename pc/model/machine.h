// The machine: every piece of PC state that a program, its child and the front end share.
//
// Plain data only (no pointers, no constructors), so that it can live in a shared memory
// mapping: the first process on a machine creates it, every later one (a child program, or a
// program started by pcrun) maps the same bytes.
//
// The lock rule:
// - `lock` is the operating system's lock word (pc/os/os.h): process-shared and robust where
//   processes share the machine. Every field is read and written with it held,
//   except those named below.
// - Video memory (text_memory, planes, linear, bios_pixels) has one writer, the program in the
//   foreground. It stores into video memory either with the lock held or, on its pixel paths,
//   without it through store_video (a relaxed atomic store), and its own reads need no lock.
//   Front ends never read the machine's fields: they take snapshots (display.h), which copy
//   and decode with the lock held and load video memory through relaxed atomic loads, so a
//   picture read in the middle of a drawing is torn as on a real screen, never undefined.
// - The graphics controller, sequencer and retrace state (gc, sequencer_*, retrace_phase,
//   retrace_state_end_ns) belong to the program alone and are used without the lock.
// - The program in the foreground is the only writer of `mode` and of the cursor; it writes
//   them with the lock held, so that snapshots see them whole, and reads them without it on
//   its own paths (the bus's video window, the pixel functions of int 10h, the console's
//   cursor position). A child program runs only while its parent waits for it.
// - bios_keyboard_flags_96 belongs to the program once it runs (the runner sets it before the
//   first program starts); it is read and written through the bus without the lock.
// - clock_origin_ns is set at power-on and virtual_clock when the front end is chosen, before
//   the first program runs; both are constant afterwards and read without the lock.
// - video_generation, bell_count, change_seq, quit_requested, program_pids and
//   runner.transcript_error are atomics: raised by their writers with the lock held or not, read
//   anywhere without it (quit_requested only through quit_requested()).
// - Waiting for a change never holds anything another process could be left waiting on:
//   wait_for_change sleeps on the futex word change_seq, which keeps no per-waiter state, so
//   a process that dies at any moment blocks nobody; every wait is bounded.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

#include "pc/model/display.h"
#include "pc/model/runner_link.h"
#include "pc/model/taken_keys.h"
#include "pc/os/os.h"

namespace pc {

// How a video mode keeps its pixels.
enum class VideoMemory : uint8_t {
    text = 0,         // B800h, 80 x 25 cells of (character, attribute)
    planar = 1,       // A000h, four bit planes behind the graphics controller
    linear = 2,       // A000h, one byte per pixel (mode 13h)
    bios_only = 3,    // one byte per pixel, reached only through the BIOS (functions 0Ch/0Dh)
};

// The current video mode as the BIOS set it.
struct VideoModeState {
    uint16_t ax = 3;      // the AX of the mode set (00h in AH, the mode number in AL)
    uint16_t bx = 0;      // BX of the mode set (the extended mode of AX = 0070h)
    uint8_t number = 3;   // BIOS mode number (AL), or the extended mode for AX = 0070h
    VideoMemory memory = VideoMemory::text;
    uint16_t width = kTextColumns * kCellWidth;  // pixels (text mode: 80 x 8 = 640)
    uint16_t height = kTextRows * kCellHeight;   // (text mode: 25 x 16 = 400)
    uint16_t colors = 16;  // 2, 4, 16 or 256
    uint8_t char_height = 16;  // glyph height used by teletype output: 8, 14 or 16
    uint8_t text_columns = kTextColumns;  // character cells per row for the BIOS cursor
    uint8_t text_rows = kTextRows;        // character rows
};

// EGA/VGA graphics controller (ports 3CEh/3CFh).
struct GraphicsController {
    uint8_t index = 0;
    uint8_t reg[9] = {0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};  // 0..8
    uint8_t latch[4] = {0, 0, 0, 0};
};

constexpr size_t kTextMemorySize = 0x8000;  // B800h:0000 .. B800h:7FFF
constexpr size_t kPlaneSize = 0x10000;      // one 64 KiB plane at A000h

// The BIOS type-ahead buffer: a ring of 16 words of (scan code << 8) | character, of which 15
// can be filled (a full ring keeps one slot free, so that head == tail means empty). The
// indices are taken modulo the size wherever they are used, so no value of them reaches
// outside the ring.
struct KeyRing {
    static constexpr int kSize = 16;
    uint16_t words[kSize];
    uint8_t head;  // next word to take
    uint8_t tail;  // next free slot

    bool empty() const { return head % kSize == tail % kSize; }
    int count() const { return (tail % kSize - head % kSize + kSize) % kSize; }
    uint16_t front() const { return words[head % kSize]; }
    void pop() {
        if (!empty()) head = static_cast<uint8_t>((head + 1) % kSize);
    }
    // False when the ring is full: the word is lost, as on a PC.
    bool push(uint16_t word) {
        const uint8_t next = static_cast<uint8_t>((tail + 1) % kSize);
        if (next == head % kSize) return false;
        words[tail % kSize] = word;
        tail = next;
        return true;
    }
    void clear() { head = tail = 0; }
};

// What a runner driving the machine from a key script and the programs tell each other: the
// programs' side is pc/runner_reports.cpp, the runner's pc/model/runner_link.h. Unused
// (`scripted` = 0) when the machine is shown to a person.
struct RunnerLink {
    uint8_t scripted = 0;         // 1: a key script drives the machine; programs report waits
    uint32_t request_seq = 0;     // raised by the program with each report
    uint32_t answer_seq = 0;      // set equal to request_seq by the runner when it has answered
    uint8_t request = 0;          // what the program reports (RunnerReport)
    int32_t poll_countdown = -1;  // key-waiting tests until the next report; -1: never
    int32_t frame_countdown = -1; // retrace starts until the next report; -1: never
    // 1: every retrace start is reported as well (a recording on the virtual clock takes a
    // picture at each); frame_countdown counts and answers as before.
    uint8_t every_frame = 0;
    int32_t transcript_error = 0; // errno of a failed transcript write (atomic); 0: none
};

struct Machine {
    uint32_t magic;    // kMachineMagic once initialised
    uint32_t size;     // sizeof(Machine) of the creator

    os::LockWord lock;     // process-shared, robust (os::lock)
    uint32_t change_seq;   // futex word: raised by signal_change (keys, host answers, ends)

    // --- video ---
    VideoModeState mode;
    // Video memory, aligned so that snapshots can load it a word at a time.
    alignas(64) uint8_t text_memory[kTextMemorySize];  // B800h
    alignas(64) uint8_t planes[4][kPlaneSize];         // A000h, planar modes
    alignas(64) uint8_t linear[kPlaneSize];            // A000h, mode 13h
    alignas(64) uint8_t bios_pixels[kMaxScreenWidth * kMaxScreenHeight];  // BIOS-only modes
    GraphicsController gc;
    uint8_t sequencer_map_mask;     // planes enabled for writing (0Fh after a mode set)
    uint8_t sequencer_index;        // register chosen at 3C4h (2: map mask)
    uint8_t palette[256][3];        // RGB, 0..255 each, of the current mode
    uint8_t cursor_column;          // BIOS cursor, 0-based
    uint8_t cursor_row;
    uint8_t cursor_start;           // cursor shape (function 01h): start and end scan line
    uint8_t cursor_end;
    uint32_t video_generation;      // atomic; raised by every change a snapshot would show
    uint8_t adapter_present;        // 1: a VGA answers (0 only in tests of a missing adapter)
    // The characters teletype output has drawn on a graphics screen, by text row and column
    // (0: none), so that a report written over a picture can be shown as text when the
    // program ends. Cleared by a mode set, scrolled with the picture.
    uint8_t graphics_text[kMaxOverlayRows][kMaxOverlayColumns];

    // --- vertical retrace (port 3DAh) ---
    uint8_t virtual_clock;          // 1: frames advance only as the program waits for them
    uint8_t retrace_phase;          // virtual clock: what the next read of 3DAh shows
    uint64_t retrace_starts;        // retrace starts seen by programs waiting on 3DAh
    uint64_t clock_origin_ns;       // real clock: os::now_ns of the machine's start
    uint64_t retrace_state_end_ns;  // real clock: when the state the last read showed ends

    // --- keyboard ---
    KeyRing keys;
    uint8_t bios_keyboard_flags_96;   // 0040h:0096h; bit 4 = enhanced keyboard
    uint64_t key_waiting_tests;       // every "is a key waiting?" asked of the BIOS
    TakenKeyLog taken_keys;           // what the programs took of the buffer (taken_keys.h)
    uint64_t key_test_pauses;         // of those, the ones that paused (a program spinning)

    // --- processor ---
    CpuModel cpu;

    // --- sound ---
    uint32_t bell_count;  // atomic; raised by every BEL written to the screen

    // --- front end and programs ---
    DisplayKind display;
    uint8_t program_depth;      // programs running on the machine (parent + children)
    uint8_t quit_requested;     // atomic; 1: the front end was closed; programs end at once
    uint8_t quit_exit_code;     // the exit code the programs end with then (set before the above)
    uint8_t end_exit_code;      // the exit code of the program that owns the front end, as it ends
    char program_name[kProgramNameSize];  // the first program's name, for a window title
    // atomic; processes of the programs running, parent first (0: free)
    int32_t program_pids[kMaxProgramProcesses];
    RunnerLink runner;
    // Lines for standard error once the front end has given the terminal back (a program
    // that could not be started, what a run-time error means), in the order they came.
    char end_notes[kEndNotes][kEndNoteSize];
    uint8_t end_note_count;
};

constexpr uint32_t kMachineMagic = 0x31435050;  // "PPC1"

// The machine this process runs on. Valid after pc::start() or attach_machine().
Machine& machine();

// Makes `m` the machine of this process (tests, front ends and pcrun use this directly).
void attach_machine(Machine* m);

// Puts a freshly mapped machine into its power-on state: text mode 03h, empty key buffer,
// enhanced keyboard, 80386 in virtual-8086 mode, adapter present. The lock is initialised
// process-shared and robust.
void power_on(Machine& m);

// A machine of this process's own, in ordinary memory, powered on (for tests).
Machine* create_private_machine();

// A machine in memory that the programs this process starts share (os::shared_memory),
// powered on. Returns it and the handle that names it to them.
Machine* create_shared_machine(int* fd_out);
// Maps the machine behind a handle; nullptr if it is not a machine of this build (magic and
// size checked).
Machine* map_shared_machine(int fd);
// The machine handed down by whoever started this program (the runner, or a parent program):
// nullptr when there is none. One that is named but cannot be used is reported on standard
// error with `program`'s name and treated as none.
Machine* inherited_machine(const char* program, int* handle);

// Wakes every party, in any process, that waits for a change of the machine.
void signal_change(Machine& m);
// With the lock held: lets it go, sleeps until signal_change or until `ms` milliseconds have
// passed, and takes it again.
void wait_for_change(Machine& m, int ms);
// The same for a party that must not wait for the lock without a bound (a program stopped or
// stuck while it holds it): false, the lock not held, when it could not be taken again
// within `lock_ms` milliseconds.
bool wait_for_change_within(Machine& m, int ms, int lock_ms);
// Without the lock: sleeps until the next signal_change or until `ms` milliseconds have passed.
void wait_for_signal(Machine& m, int ms);

// Keeps `text` (one line, cut to kEndNoteSize - 1 bytes) to be told on standard error when
// the front end closes (lock held). A note already kept and notes beyond kEndNotes are
// dropped.
void add_end_note(Machine& m, const char* text);

// A store into video memory by the program's pixel paths, without the lock (see the lock
// rule above), and a raise of the generation that tells front ends to look again. In the page
// one thread touches video memory (the program and the picture take turns), so its stores are
// plain: in a page with threads, atomic stores to shared memory would cost several times more.
#ifdef __EMSCRIPTEN__
inline void store_video(uint8_t& cell, uint8_t value) { cell = value; }
inline uint8_t load_video(const uint8_t& cell) { return cell; }
#else
inline void store_video(uint8_t& cell, uint8_t value) {
    __atomic_store_n(&cell, value, __ATOMIC_RELAXED);
}
inline uint8_t load_video(const uint8_t& cell) { return __atomic_load_n(&cell, __ATOMIC_RELAXED); }
#endif
inline void raise_generation(Machine& m) {
    // One writer at a time (the program in the foreground), so no read-modify-write is needed.
    __atomic_store_n(&m.video_generation, __atomic_load_n(&m.video_generation, __ATOMIC_RELAXED) + 1,
                     __ATOMIC_RELEASE);
}
inline void ring_bell(Machine& m) {
    __atomic_fetch_add(&m.bell_count, 1u, __ATOMIC_RELAXED);
    raise_generation(m);
}

// Takes and lets go the machine's lock (the guard below for a scope).
void lock_machine(Machine& m);
void unlock_machine(Machine& m);
// Takes the lock if that is possible within `ms` milliseconds; false, not held, when not.
bool lock_machine_within(Machine& m, int ms);

// Locks the machine for the lifetime of the guard.
class MachineLock {
public:
    explicit MachineLock(Machine& m);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;
private:
    Machine& m_;
};

}  // namespace pc
