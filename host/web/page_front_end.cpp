// The page's front end: the machine shown in the page's canvas, keys from the page, and a key
// script (the page's &keys=) played as pcrun plays it.
//
// It is the page entry of the table of front ends (host/front_ends.h): the first program
// opens it, a child joins it. Both install the page's turn before the program's waits
// (os::set_host_turn), since the page runs in the program's own thread. The page
// (page/page_instances.js; the contract is page_api.h) calls the functions below on the
// instance in the foreground: the first program's, or its child's while that runs. Every
// instance plays the key script for as long as it is in the foreground: a parent hands the
// steps not yet taken to its child and takes back what the child left. While a script plays the machine runs on the
// virtual clock, as under pcrun; when it has run out the keyboard is the person's and the
// clock is real.
//
// The page is told of every key the programs take, as key-script steps that give it again
// where it was taken (pc/model/taken_keys.h): its address replays what was done. A tour
// (&pace=MS) waits MS ms of real time before each key of the script a program waits for; a
// key pressed meanwhile ends the tour.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/front_ends.h"
#include "host/key_script.h"
#include "host/last_screen.h"
#include "host/text_import.h"
#include "host/script_player.h"
#include "host/taken_keys_script.h"
#include "host/web/page_api.h"
#include "host/web/page_keys.h"
#include "host/web/page_screen.h"
#include "host/window/window_layout.h"
#include "host/window/window_title.h"
#include "pc/model/display.h"
#include "pc/model/keys.h"
#include "pc/os/os.h"
#include "pc/model/render.h"
#include "pc/model/runner_link.h"
#include "pc/model/taken_keys.h"

namespace host {
namespace {

struct Page {
    pc::Machine* m = nullptr;
    pc::Screen screen;
    bool have_snapshot = false;
    bool cursor_drawn = false;
    uint32_t rgb[pc::kMaxScreenWidth * pc::kMaxScreenHeight];
    uint8_t rgba[pc::kMaxScreenWidth * pc::kMaxScreenHeight * 4];
    uint8_t indices[pc::kMaxScreenWidth * pc::kMaxScreenHeight];
    std::string title;
    std::string end_notes;      // the end notes, taken when the front end closes
    std::string end_last_line;  // the last line of the text the native end prints
    std::string end_reason;
    host::TextImport import;
    std::string import_told;
    int rect[4] = {};
    std::string script_rest;
    bool script_ended = false;  // told to the page
    std::unique_ptr<ScriptPlayer> player;
    double paced_since = -1;    // when the program began to wait for the script's next key
    pc::TakenKey taken[pc::kTakenKeysKept];
};

// Never destroyed: the page still reads the last picture after the program has ended.
Page& g_page = *new Page;

EM_JS(void, page_script_ended, (), {
    if (Module.pcScriptEnded) Module.pcScriptEnded();
});

EM_JS(void, page_say, (const char* text), {
    if (Module.pcSay) Module.pcSay(UTF8ToString(text));
});

// The script the page was opened with (&keys=), or the rest handed down by the parent.
EM_JS(char*, page_script_text, (), {
    const text = Module.pcScript || "";
    Module.pcScript = "";
    return allocateUTF8(text);
});

EM_JS(uint32_t, page_keys_known, (), {
    return Module.pcKeysKnown ? Module.pcKeysKnown() : 0;
});

EM_JS(void, page_keys_taken, (const char* steps, uint32_t total, int lost), {
    if (Module.pcKeysTaken) Module.pcKeysTaken(UTF8ToString(steps), total, lost !== 0);
});

EM_JS(int, page_pace_ms, (), {
    return Module.pcPace > 0 ? Math.min(Module.pcPace, 60000) | 0 : 0;
});

EM_JS(void, page_wake_after, (int ms), {
    setTimeout(() => { if (Module.pcWake) Module.pcWake(); }, ms);
});

pc::Machine* machine_here() { return g_page.m; }

// Tells the page of the keys taken since it was last told. The page's machine lock is no
// lock (one thread), so this runs inside the program's waits too.
void tell_taken_keys(const pc::Machine& m) {
    const uint32_t known = page_keys_known();
    uint32_t total = 0;
    bool lost = false;
    const size_t n = pc::taken_keys_locked(m, known, g_page.taken, pc::kTakenKeysKept, &total, &lost);
    if (total == known && !lost) return;
    std::string steps;
    const bool said = !lost && append_taken_keys(steps, g_page.taken, n);
    page_keys_taken(steps.c_str(), total, said ? 0 : 1);
}

// The steps in the key script's own words, for the player that takes them on.
std::string script_text(const std::vector<ScriptStep>& steps) {
    std::string out;
    char token[32];
    for (const ScriptStep& s : steps) {
        if (s.trigger == ScriptStep::Trigger::poll) out += "poll:" + std::to_string(s.count) + " ";
        if (s.trigger == ScriptStep::Trigger::frame) out += "frame:" + std::to_string(s.count) + " ";
        if (s.kind == ScriptStep::Kind::shot) {
            out += "shot:" + s.file + " ";
        } else {
            std::snprintf(token, sizeof token, "key:%02X:%02X ", s.word & 0xFF, s.word >> 8);
            out += token;
        }
    }
    return out;
}

// Plays `text` on the machine from here on; false (and a word on the page) for a bad script.
bool play_script(pc::Machine& m, const char* text) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_key_script(text, steps, error)) {
        page_say(("the key script cannot be played: " + error).c_str());
        page_script_ended();  // the keyboard is the person's from the start
        return false;
    }
    g_page.player = std::make_unique<ScriptPlayer>(std::move(steps), true);
    pc::set_frame_clock(m, pc::FrameClock::virtual_frames);  // as under pcrun
    // The player's calls want the lock held: in the page's one thread it keeps nobody out
    // (pc/os/os_page.cpp), so it is not taken here or in host_turn.
    g_page.player->begin(m);
    return true;
}

void script_ran_out(pc::Machine& m) {
    g_page.player.reset();
    g_page.paced_since = -1;
    pc::set_frame_clock(m, pc::FrameClock::real);
    g_page.script_ended = true;
    page_script_ended();
}

// A tour's pace: true while the program waits for the script's next key and its time has
// not yet come (the program is woken when it has).
bool pace_holds(pc::Machine& m) {
    const int pace = page_pace_ms();
    const ScriptStep* next = g_page.player->next();
    if (pace <= 0 || pc::waiting_report(m) != pc::RunnerReport::key_wait || pc::key_in_buffer(m) ||
        next == nullptr) {
        return false;
    }
    const double now = emscripten_get_now();
    if (g_page.paced_since < 0) g_page.paced_since = now;
    const double left = g_page.paced_since + pace - now;
    if (left > 0) {
        page_wake_after(static_cast<int>(left) + 1);
        return true;
    }
    g_page.paced_since = -1;
    return false;
}

// A key pressed during a tour ends it: the keyboard is the person's from here on.
void end_tour(pc::Machine& m) {
    if (g_page.player == nullptr) return;
    pc::drive_by_script(m, false);
    script_ran_out(m);
}

// The host's turn before each wait of the program: the script answers what it reported.
void host_turn() {
    pc::Machine* m = machine_here();
    if (m == nullptr) return;
    if (g_page.player != nullptr && pc::waiting_report(*m) != pc::RunnerReport::none && !pace_holds(*m)) {
        g_page.player->answer(*m);
        if (!pc::driven_by_script(*m)) script_ran_out(*m);
    }
    tell_taken_keys(*m);
}

// The page shows `m`; it plays the page's key script when the script is not empty (the first
// program), or what its parent left of it when the machine is driven by one (a child).
void show_machine(pc::Machine& m, bool child) {
    g_page.m = &m;
    pc::os::set_host_turn(host_turn);
    char* text = page_script_text();
    if (child ? pc::driven_by_script(m) : text[0] != '\0') play_script(m, text);
    std::free(text);
}

}  // namespace

const pc::Screen& page_screen() { return g_page.screen; }

bool page_available() { return true; }

// The first program: the page shows its machine, on the real clock unless a key script plays.
bool open_page(pc::Machine& m) {
    show_machine(m, false);
    return true;
}

// The first program's end: the page keeps showing the last picture, and keeps what the native
// end tells on the terminal.
void close_page(pc::Machine& m) {
    static char notes[pc::kEndNotes][pc::kEndNoteSize];
    const int n = pc::take_end_notes(m, notes);
    g_page.end_notes.clear();
    for (int i = 0; i < n; ++i) {
        if (i > 0) g_page.end_notes += "; ";
        g_page.end_notes += notes[i];
    }
    auto snapshot = std::make_unique<pc::Screen>();
    pc::take_snapshot(m, *snapshot);
    std::string text = last_text_screen(*snapshot);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    g_page.end_last_line = start == std::string::npos ? text : text.substr(start + 1);
}

// A child program: it plays what its parent left of the script.
void join_page(pc::Machine& m) { show_machine(m, true); }

}  // namespace host

using host::g_page;

extern "C" {

// Takes a snapshot when the screen changed (or the cursor's blink phase did) and converts it
// into RGBA at 1:1. Returns 1 when the picture is new.
EMSCRIPTEN_KEEPALIVE int pc_page_frame(int cursor_on) {
    pc::Machine* m = host::machine_here();
    if (m == nullptr) return 0;
    host::tell_taken_keys(*m);
    pc::Screen& s = g_page.screen;
    const bool blink_changed = s.text && s.cursor.visible && (cursor_on != 0) != g_page.cursor_drawn;
    if (g_page.have_snapshot && pc::video_generation(*m) == s.generation && !blink_changed) return 0;
    pc::take_snapshot(*m, s);
    g_page.have_snapshot = true;
    g_page.cursor_drawn = cursor_on != 0;
    pc::render_rgb(s, g_page.rgb, cursor_on != 0);
    const int n = s.width * s.height;
    for (int i = 0; i < n; ++i) {
        const uint32_t p = g_page.rgb[i];
        uint8_t* o = g_page.rgba + i * 4;
        o[0] = static_cast<uint8_t>(p >> 16);
        o[1] = static_cast<uint8_t>(p >> 8);
        o[2] = static_cast<uint8_t>(p);
        o[3] = 255;
    }
    g_page.title = host::window_title(s);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* pc_page_pixels() { return g_page.rgba; }
EMSCRIPTEN_KEEPALIVE int pc_page_width() { return g_page.screen.width; }
EMSCRIPTEN_KEEPALIVE int pc_page_height() { return g_page.screen.height; }
EMSCRIPTEN_KEEPALIVE const char* pc_page_title() { return g_page.title.c_str(); }
EMSCRIPTEN_KEEPALIVE int pc_page_text_mode() { return g_page.screen.text ? 1 : 0; }
// The last snapshot as colour indices into its palette (for recordings), with the cursor
// drawn when `cursor_on`.
EMSCRIPTEN_KEEPALIVE const uint8_t* pc_page_indices(int cursor_on) {
    pc::render_indices(g_page.screen, g_page.indices, cursor_on != 0);
    return g_page.indices;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* pc_page_palette() { return &g_page.screen.palette[0][0]; }
EMSCRIPTEN_KEEPALIVE int pc_page_colors() { return g_page.screen.colors; }
EMSCRIPTEN_KEEPALIVE unsigned pc_page_bells() { return g_page.screen.bells; }

// A key pressed in the page. Returns the page's action (host::PageAction) under
// kPageKeyActionMask and kPageKeyHandled when the page keeps the key from the browser.
EMSCRIPTEN_KEEPALIVE int pc_page_key(const char* code, const char* key, int modifiers,
                                     int num_lock, int alt_graph) {
    pc::Machine* m = host::machine_here();
    const host::PageKey k = host::page_key_down(code, key, static_cast<uint8_t>(modifiers),
                                                num_lock != 0, alt_graph != 0);
    if (k.typed && m != nullptr) {
        host::end_tour(*m);
        pc::push_key(*m, k.word);
    }
    return static_cast<int>(k.action) | (k.handled ? host::kPageKeyHandled : 0);
}

// One character typed on the page's text key; 0 when the code page has no such character.
EMSCRIPTEN_KEEPALIVE int pc_page_char(const char* utf8) {
    pc::Machine* m = host::machine_here();
    const uint16_t word = host::page_char_word(utf8);
    if (word == 0 || m == nullptr) return 0;
    host::end_tour(*m);
    pc::push_key(*m, word);
    return 1;
}

// The script's steps not yet taken, handed to a child program (and the script taken from
// here meanwhile); and what the child left, taken back when it has ended.
EMSCRIPTEN_KEEPALIVE const char* pc_page_script_rest() {
    g_page.script_rest.clear();
    if (g_page.player != nullptr) g_page.script_rest = host::script_text(g_page.player->rest());
    g_page.player.reset();
    return g_page.script_rest.c_str();
}

EMSCRIPTEN_KEEPALIVE void pc_page_script_resume(const char* text) {
    pc::Machine* m = host::machine_here();
    if (m == nullptr) return;
    if (pc::driven_by_script(*m)) {
        host::play_script(*m, text);
    } else if (host::g_page.player == nullptr && !host::g_page.script_ended) {
        host::script_ran_out(*m);  // the child had the rest and handed the keyboard over
    }
}

// Why the run ended, in the words the native end gives on standard error (a program that
// could not be started, what a run-time error means); for a failure without such a note, the
// last line of the text the native end prints. Empty when there is nothing to say.
EMSCRIPTEN_KEEPALIVE const char* pc_page_end_reason(int exit_code) {
    g_page.end_reason = g_page.end_notes;
    if (g_page.end_reason.empty() && exit_code != 0) g_page.end_reason = g_page.end_last_line;
    return g_page.end_reason.c_str();
}

// Where a `picture_w` x `picture_h` picture goes in a `room_w` x `room_h` area (device
// pixels), by the window's rule: `integer` 1 for whole multiples only, else the largest 4:3
// area. Four ints: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* pc_page_layout(int picture_w, int picture_h, int room_w, int room_h,
                                               int integer) {
    const host::PictureRect r =
        host::picture_rect(picture_w, picture_h, room_w, room_h,
                           integer != 0 ? host::ScaleMode::integer : host::ScaleMode::sharp);
    g_page.rect[0] = r.x;
    g_page.rect[1] = r.y;
    g_page.rect[2] = r.w;
    g_page.rect[3] = r.h;
    return g_page.rect;
}

// A file added to the page, made into the DOS form (host/text_import.h): the bytes at
// pc_page_import_bytes(), pc_page_import_size() of them, and what was done in words.
EMSCRIPTEN_KEEPALIVE const char* pc_page_import(const uint8_t* bytes, int size) {
    g_page.import = host::import_text_file(bytes, size > 0 ? static_cast<size_t>(size) : 0);
    g_page.import_told = host::describe_import(g_page.import);
    return g_page.import_told.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* pc_page_import_bytes() { return g_page.import.bytes.data(); }
EMSCRIPTEN_KEEPALIVE int pc_page_import_size() { return static_cast<int>(g_page.import.bytes.size()); }

}  // extern "C"
