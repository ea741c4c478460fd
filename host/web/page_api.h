// The contract between the page's script and a program's module, in one place.
//
// host/web/make_page_api.py reads this file when the page is built and writes page_api.js,
// the script's mirror of its numbers and exports, and the list of the module's inputs the link
// step declares (the other lists of callbacks say what the script and module set; nothing reads
// them). Keep the forms below as they are written: an enum with explicit values,
// `inline constexpr int` constants, one export declaration a line, one quoted name a line in
// the list of inputs.
#pragma once

#include <cstdint>

namespace host {

// What a key does in the page itself instead of reaching the program.
enum class PageAction : uint8_t {
    none = 0,
    screenshot = 1,
    toggle_fullscreen = 2,
    toggle_recording = 3,
    leave_picture = 4,  // the keyboard goes from the picture to the page's controls
};

// pc_page_key's answer: the PageAction in the low bits, and whether the page keeps the key
// from the browser.
inline constexpr int kPageKeyActionMask = 15;
inline constexpr int kPageKeyHandled = 16;
static_assert(static_cast<int>(PageAction::leave_picture) <= kPageKeyActionMask);

// The bytes of the text screen's cells that pc_page_cells gives and pc_page_news takes back:
// 25 rows of 80 (character, attribute) pairs.
inline constexpr int kPageCellBytes = 4000;

}  // namespace host

// The module's exports, called by the page on the instance in the foreground.
extern "C" {
int pc_page_frame(int cursor_on);                 // 1 when a new picture is ready
const uint8_t* pc_page_pixels();                  // RGBA of the picture, width x height
int pc_page_width();
int pc_page_height();
const char* pc_page_title();                      // the window's title: program and mode
int pc_page_text_mode();
const uint8_t* pc_page_indices(int cursor_on);    // colour indices, for recordings
const uint8_t* pc_page_palette();                 // RGB triples
int pc_page_colors();
unsigned pc_page_bells();                         // BELs sounded so far
int pc_page_key(const char* code, const char* key, int modifiers, int num_lock, int alt_graph);
int pc_page_char(const char* utf8);               // 0 when the code page has no such character
const char* pc_page_script_rest();                // the key script's steps not yet taken
void pc_page_script_resume(const char* text);     // what a child left of them
const char* pc_page_end_reason(int exit_code);    // why the run ended, as the native end says
const int* pc_page_layout(int picture_w, int picture_h, int room_w, int room_h, int integer);
const char* pc_page_import(const uint8_t* bytes, int size);  // a file made DOS's; what was done
const uint8_t* pc_page_import_bytes();            // and its bytes
int pc_page_import_size();
// The rules of a recording (host/recording_rules.h), for the page's recorder.
unsigned pc_page_rec_centiseconds(double ms);     // ms since the recording began, rounded
int pc_page_rec_gives_way(unsigned shown_cs, unsigned now_cs);
unsigned pc_page_rec_held_at_end(unsigned shown_cs, unsigned end_cs);
unsigned pc_page_rec_longest_delay();             // a frame's longest delay
int pc_page_rec_table_size(int colors);           // a picture's colour table
const int* pc_page_rec_black(const uint8_t* palette, int colors);  // black's index, table size
int pc_page_rec_centred(int outer, int inner);
const char* pc_page_text_rows();                  // text modes: the 25 rows shown, UTF-8, "\n" between
const uint8_t* pc_page_cells();                   // text modes: the cells, kPageCellBytes
const char* pc_page_news(const uint8_t* before, int before_text);  // rows a key brought, "\n" between
}

namespace host {

// What the page gives the module (Module.NAME, set before the instance starts).
inline constexpr const char* kPageModuleInputs[] = {
    "pcScript",            // the key script the instance plays while in the foreground
    "pcInheritedMachine",  // the parent's machine, copied into a child at its start
    "pcProgramId",         // 1 for the first program of a run, 2 for its child ...
    "pcHasProgram",        // (name) -> whether the page has that program
    "pcRunChild",          // (name, [args], machine address, size) -> promise of the exit code
    "pcPicture",           // (file, width, height, rgba): a shot: PNG of the key script
    "pcFile",              // (file, bytes): a shot: .json or .pgm of the key script
    "pcScriptEnded",       // () the key script has run out; the keyboard is the person's
    "pcSay",               // (text) a line for the page's status
    "pcKeysKnown",         // () -> how many keys the programs took that the page was told of
    "pcKeysTaken",         // (steps, total, lost): the keys taken since, as key-script steps
    "pcPace",              // ms of real time before each key of the script a program waits for
};

// What the module sets on itself for the page (Module.NAME).
inline constexpr const char* kPageModuleOutputs[] = {
    "pcMachineAt",    // the address of the instance's machine
    "pcMachineSize",  // and its size in bytes
    "pcWake",         // () wakes the program from its wait
};

// What the page sets on a running module (Module.NAME).
inline constexpr const char* kPageModuleFlags[] = {
    "pcAbandoned",  // another run has started: the instance stays suspended for good
    "pcEnded",      // the instance has ended: its picture is no longer read
};

}  // namespace host
