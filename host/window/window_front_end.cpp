// The SDL2 window: shows a machine from its memory at the display's rate and feeds it keys.
//
// Everything SDL does happens in the window's own thread: it creates the window, converts
// the machine's video memory into pixels whenever something on screen changed (the program
// never waits for it), and turns key and text events into BIOS words. The picture is scaled
// on the processor straight into the window's surface, and only the rows that changed (or
// the blinking cursor's) are scaled and sent, so an idle window costs nothing. F12 writes a
// PNG of the screen into the folder it was opened in, Ctrl-Alt-F5 starts and stops a GIF recording
// there, Alt-Enter switches full screen and Ctrl-Shift-C or Ctrl-Insert puts the text screen on
// the clipboard; none of them reaches the program.
#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/front_ends.h"
#include "host/say_as.h"
#include "host/screen_text.h"
#include "host/window/picture_scaler.h"
#include "host/window/window_bell.h"
#include "host/window/window_held_keys.h"
#include "host/window/window_keys.h"
#include "host/window/window_layout.h"
#include "host/window/window_recording.h"
#include "host/window/window_screenshot.h"
#include "host/window/window_title.h"
#include "host/window/window_icon.h"
#include "host/window/window_x11_class.h"
#include "host/window/window_x11_errors.h"
#include "host/window/window_x11_title.h"
#include "pc/os/clock.h"
#include "pc/model/display.h"
#include "pc/model/render.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The text cursor blinks as a PC's does: 16 frames on, 16 off at 60 frames a second.
constexpr int kCursorBlinkMs = 267;
// How long the title tells where a screenshot went.
constexpr auto kNoticeTime = std::chrono::seconds(3);
constexpr size_t kMaxFolder = 4096;

struct Window {
    pc::Machine* m = nullptr;
    std::string name;  // the program's, for messages
    pthread_t thread{};
    bool running = false;
    std::atomic<bool> stop{false};

    // Start-up handshake between open_window and the thread.
    pthread_cond_t started = PTHREAD_COND_INITIALIZER;
    pthread_mutex_t started_mutex = PTHREAD_MUTEX_INITIALIZER;
    int start_result = 0;  // 0 waiting, 1 up, -1 failed

    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;  // the window's size in 0x00RRGGBB when its surface is not
    ScaleMode scale_mode = ScaleMode::sharp;
    PictureScaler scaler;
    PictureRect place;         // where the picture lies in the window
    bool whole_window = true;  // everything must be drawn again (new size, mode, exposure)
    bool fullscreen = false;
    bool closed = false;       // the user closed the window
    std::string title;
    std::string notice;        // shown in the title for a moment (where a screenshot went)
    Clock::time_point notice_until{};
    // Screenshots and recordings go to the folder the window was opened in, even when the
    // program changes its current folder later (tutormenu does, for lektor).
    std::string folder;

    // The last snapshot of the machine's screen and the picture converted from it.
    pc::Screen screen_state;
    bool have_snapshot = false;
    bool cursor_drawn = false;  // the cursor blink phase the picture was converted in
    int cursor_row_drawn = -1;  // the text row the cursor was drawn in
    uint32_t pixels[pc::kMaxScreenWidth * pc::kMaxScreenHeight];
    WindowKeys keys;
    HeldKeys held;
    uint32_t bells_seen = 0;
    bool bells_known = false;  // bells_seen is the count of a snapshot taken
    std::vector<uint16_t> queued;  // keys waiting for the lock
    // After a failure the window keeps the last screen, the reason in its title, until a key
    // or the close button releases it.
    std::string held_title;
    std::atomic<bool> holding{false}, released{false};
    WindowRecording recording;
    // A snapshot of its own for the copy, so that the picture's record of changed rows stays.
    pc::Screen copy_state;
};

Window* g_window = nullptr;

// The current folder as an absolute path ("." when it cannot be told).
std::string start_folder() {
    char folder[kMaxFolder];
    if (getcwd(folder, sizeof folder) == nullptr) return ".";
    return folder;
}

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The machine's screen into `s`, unless the lock stays taken for longer than kLockWaitMs.
bool snapshot(Window& w, pc::Screen& s) {
    if (!pc::take_snapshot_within(*w.m, s, kLockWaitMs)) return false;
    if (&s == &w.screen_state && !w.bells_known) {
        w.bells_seen = s.bells;
        w.bells_known = true;
    }
    return true;
}

void report_start(Window& w, int result) {
    pthread_mutex_lock(&w.started_mutex);
    w.start_result = result;
    pthread_cond_broadcast(&w.started);
    pthread_mutex_unlock(&w.started_mutex);
}

void update_title(Window& w) {
    std::string t;
    if (w.holding.load()) {
        t = w.held_title;
    } else if (!w.notice.empty() && Clock::now() < w.notice_until) {
        t = w.notice;
    } else {
        w.notice.clear();
        t = window_title(w.screen_state);
        if (w.recording.active()) t += " (recording)";
    }
    if (t == w.title) return;
    w.title = t;
    SDL_SetWindowTitle(w.window, t.c_str());
    set_utf8_title(w.window, t);
}

bool create_window(Window& w) {
    SDL_Rect desk{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &desk) != 0) SDL_GetDisplayBounds(0, &desk);
    int s = initial_scale(desk.w, desk.h);
    w.window = SDL_CreateWindow("PC", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * s,
                                480 * s, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!w.window) return false;
    set_window_class(w.window, w.name);  // before the window is shown, as window managers read it
    set_window_icon(w.window, w.name);
    SDL_SetWindowMinimumSize(w.window, 160, 120);
    update_title(w);
    SDL_ShowWindow(w.window);
    return true;
}

// The window's surface, valid until the window's size changes.
SDL_Surface* window_surface(Window& w) {
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
        surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        if (w.canvas) SDL_FreeSurface(w.canvas);
        w.canvas = nullptr;
        return surface;
    }
    // Another format: drawn into a canvas of our own and converted as it is copied.
    if (!w.canvas || w.canvas->w != surface->w || w.canvas->h != surface->h) {
        if (w.canvas) SDL_FreeSurface(w.canvas);
        w.canvas = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                  SDL_PIXELFORMAT_RGB888);
    }
    return w.canvas;
}

// Takes a snapshot when the machine's screen moved on and converts the rows that changed,
// and the cursor's when it blinked. Gives the rows of pixels to scale again, [first, last).
bool update_picture(Window& w, bool cursor_on, int* first, int* last) {
    pc::Screen& s = w.screen_state;
    *first = s.height;
    *last = 0;
    auto mark = [&](int a, int b) {
        *first = std::min(*first, std::max(a, 0));
        *last = std::max(*last, std::min(b, s.height));
    };
    const int old_w = s.width, old_h = s.height;
    bool whole = !w.have_snapshot;
    if ((!w.have_snapshot || pc::video_generation(*w.m) != s.generation) && snapshot(w, s)) {
        if (s.width != old_w || s.height != old_h) whole = true;
        if (s.changed) {
            const int unit = s.text ? pc::kCellHeight : 1;
            const int rows = s.text ? pc::kTextRows : s.height;
            bool any = false;
            for (int r = 0; r < rows; ++r) {
                if (!s.row_changed[r]) continue;
                mark(r * unit, (r + 1) * unit);
                any = true;
            }
            if (!any) whole = true;  // the cursor or the overlay moved: cheap enough
        }
        w.have_snapshot = true;
    }
    const int cursor_row = s.text && s.cursor.visible ? s.cursor.row : -1;
    if (cursor_row != w.cursor_row_drawn || (cursor_row >= 0 && cursor_on != w.cursor_drawn)) {
        if (w.cursor_row_drawn >= 0) mark(w.cursor_row_drawn * 16, w.cursor_row_drawn * 16 + 16);
        if (cursor_row >= 0) mark(cursor_row * 16, cursor_row * 16 + 16);
    }
    if (whole) mark(0, s.height);
    if (*first >= *last) return false;
    pc::render_rgb_rows(s, w.pixels, *first, *last, cursor_on);
    w.cursor_drawn = cursor_on;
    w.cursor_row_drawn = cursor_row;
    if (whole) w.whole_window = true;
    return true;
}

// Scales the picture's rows [first, last) into the window and sends what changed.
void present(Window& w, int first, int last) {
    SDL_Surface* target = window_surface(w);
    if (!target) return;
    const pc::Screen& s = w.screen_state;
    PictureRect r = picture_rect(s.width, s.height, target->w, target->h, w.scale_mode);
    if (r.x != w.place.x || r.y != w.place.y || r.w != w.place.w || r.h != w.place.h) {
        w.whole_window = true;
    }
    w.place = r;
    if (!w.scaler.matches(s.width, s.height, r.w, r.h)) {
        w.scaler.configure(s.width, s.height, r.w, r.h);
        w.whole_window = true;
    }
    if (w.whole_window) {
        first = 0;
        last = s.height;
    }
    int top = 0, bottom = 0;
    w.scaler.dest_rows_of(first, last, &top, &bottom);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    if (w.whole_window) {
        SDL_FillRect(target, nullptr, 0);
        top = 0;
        bottom = r.h;
    }
    // The picture's rows clipped to the window (a window smaller than the picture's place).
    auto* base = static_cast<uint8_t*>(target->pixels);
    if (r.x >= 0 && r.y >= 0 && r.x + r.w <= target->w && r.y + r.h <= target->h) {
        auto* origin = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(r.y) * static_cast<size_t>(target->pitch) +
                                                   static_cast<size_t>(r.x) * 4);
        w.scaler.scale_rows(w.pixels, origin, target->pitch, top, bottom);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

    SDL_Rect sent = w.whole_window ? SDL_Rect{0, 0, target->w, target->h}
                                   : SDL_Rect{r.x, r.y + top, r.w, bottom - top};
    w.whole_window = false;
    if (sent.w <= 0 || sent.h <= 0) return;
    if (w.canvas) {
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        if (!surface) return;
        SDL_Rect to = sent;
        SDL_BlitSurface(w.canvas, &sent, surface, &to);
    }
    SDL_UpdateWindowSurfaceRects(w.window, &sent, 1);
}

void take_screenshot(Window& w, bool cursor_on) {
    // A machine whose lock stays taken: the picture the window shows.
    if (snapshot(w, w.screen_state)) w.have_snapshot = true;
    const pc::Screen& s = w.screen_state;
    pc::render_rgb(s, w.pixels, cursor_on);
    w.cursor_drawn = cursor_on;
    w.whole_window = true;  // the picture is drawn again from the fresh snapshot
    char path[kMaxFolder + 64];
    const char* name = s.program[0] ? s.program : "screen";
    const std::string stem = w.folder + "/" + name;
    if (!write_screenshot_file(w.pixels, s.width, s.height, stem.c_str(), path, sizeof path)) {
        say_as(w.name, "could not write a screenshot into " + w.folder);
        w.notice = screenshot_notice(s, nullptr);
    } else {
        say_as(w.name, std::string("screenshot written to ") + path);
        w.notice = screenshot_notice(s, base_name(path));
    }
    w.notice_until = Clock::now() + kNoticeTime;
    update_title(w);
}

// The text screen onto the clipboard, as the screen shows it now; the title says what was done.
void copy_text(Window& w) {
    const pc::Screen& s = snapshot(w, w.copy_state) ? w.copy_state : w.screen_state;
    CopyResult result = CopyResult::no_text;
    if (s.text) {
        const std::string text = text_screen(s);
        result = SDL_SetClipboardText(text.c_str()) == 0 ? CopyResult::copied : CopyResult::failed;
        if (result == CopyResult::failed) say_as(w.name, std::string("the clipboard could not be set: ") + SDL_GetError());
    }
    w.notice = copy_notice(s, result);
    w.notice_until = Clock::now() + kNoticeTime;
    update_title(w);
}

// Says where a finished recording went: on standard error, and in the title for a moment.
void tell_recording_written(Window& w) {
    const std::string& path = w.recording.path();
    say_as(w.name, "recording written to " + path);
    w.notice = recording_notice(w.screen_state, base_name(path.c_str()));
    w.notice_until = Clock::now() + kNoticeTime;
}

void toggle_recording(Window& w) {
    std::string message;
    const char* name = w.screen_state.program[0] ? w.screen_state.program : "screen";
    const bool was_recording = w.recording.active();
    if (!w.recording.toggle(w.screen_state, (w.folder + "/" + name).c_str(), message)) {
        // Also in the title, where someone who started the program from a menu looks.
        say_as(w.name, message);
        w.notice = recording_notice(w.screen_state, nullptr);
        w.notice_until = Clock::now() + kNoticeTime;
    } else if (was_recording) {
        tell_recording_written(w);
    }
    update_title(w);
}

// Keys into the BIOS buffer, in order, once the lock is free; a full buffer loses the key
// with a beep, as on a PC.
void push_words(Window& w, const KeyWords& words) {
    for (int i = 0; i < words.count; ++i) w.queued.push_back(words.word[i]);
    if (w.queued.empty()) return;
    const int count = static_cast<int>(w.queued.size());
    const int taken = pc::push_keys_within(*w.m, w.queued.data(), count, kLockWaitMs);
    if (taken < 0) return;
    w.queued.clear();
    if (taken < count) ring_bell(w.name);
}

void user_closed(Window& w) {
    if (w.closed) return;
    w.closed = true;
    SDL_HideWindow(w.window);
    pc::quit_machine(*w.m);
}

void handle_event(Window& w, const SDL_Event& e, bool cursor_on) {
    if (w.holding.load()) {
        // The program has ended: a key or the close button closes the window; nothing else
        // but the window's own events (a new size, an exposure) counts.
        const bool close = e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        if (close || (e.type == SDL_KEYDOWN && !e.key.repeat)) {
            w.released.store(true);
            return;
        }
        if (e.type != SDL_WINDOWEVENT) return;
    }
    KeyWords words;
    switch (e.type) {
        case SDL_QUIT:
            user_closed(w);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: user_closed(w); break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: w.whole_window = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (w.closed) break;
            if (w.held.drop(e)) {
                w.keys.drop_text = true;  // nor the character it would type
                break;
            }
            switch (w.keys.key_down(e.key, words)) {
                case WindowAction::screenshot:
                    if (!e.key.repeat) take_screenshot(w, cursor_on);
                    break;
                case WindowAction::toggle_fullscreen:
                    if (!e.key.repeat) {
                        w.fullscreen = !w.fullscreen;
                        SDL_SetWindowFullscreen(w.window,
                                                w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        w.whole_window = true;
                    }
                    break;
                case WindowAction::toggle_recording:
                    if (!e.key.repeat) toggle_recording(w);
                    break;
                case WindowAction::copy_text:
                    if (!e.key.repeat) copy_text(w);
                    break;
                case WindowAction::none:
                    break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (e.syswm.msg) w.held.system_event(*e.syswm.msg);
            break;
        case SDL_TEXTINPUT:
            if (!w.closed) w.keys.text_input(e.text.text, words);
            break;
        default:
            break;
    }
    push_words(w, words);
}

int refresh_period_ms(Window& w) {
    SDL_DisplayMode dm{};
    int index = SDL_GetWindowDisplayIndex(w.window);
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &dm) == 0 && dm.refresh_rate >= 30 &&
        dm.refresh_rate <= 240) {
        return 1000 / dm.refresh_rate;
    }
    return static_cast<int>(1000 / pc::kFramesPerSecond);
}

void run_window(Window& w) {
    const Clock::time_point origin = Clock::now();
    int period = refresh_period_ms(w);
    Clock::time_point next_frame = origin;
    w.bells_known = false;
    snapshot(w, w.screen_state);
    w.have_snapshot = false;  // converted in the first frame
    HeldKeys::enable();
    SDL_StartTextInput();

    while (!w.stop.load()) {
        auto now = Clock::now();
        int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - origin).count();
        bool cursor_on = (ms / kCursorBlinkMs) % 2 == 0;

        SDL_Event e;
        while (SDL_PollEvent(&e)) handle_event(w, e, cursor_on);
        KeyWords words;
        w.keys.end_of_events(words);
        push_words(w, words);

        if (!w.closed) {
            int first = 0, last = 0;
            const bool changed = update_picture(w, cursor_on, &first, &last);
            if (changed || w.whole_window) present(w, first, last);
            w.recording.frame(w.screen_state);
            update_title(w);
        }
        if (w.bells_known && w.screen_state.bells != w.bells_seen) {
            w.bells_seen = w.screen_state.bells;
            ring_bell(w.name);
        }

        // Wait for the next frame, waking at once for input.
        next_frame += std::chrono::milliseconds(period);
        now = Clock::now();
        if (next_frame < now) next_frame = now;
        int wait = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(next_frame - now).count());
        if (wait > 0 && SDL_WaitEventTimeout(nullptr, wait) == 1) {
            next_frame = Clock::now();  // input waiting: take it without delay
        }
    }

    if (w.recording.active()) {
        snapshot(w, w.screen_state);  // the last picture, as the program left it
        w.recording.frame(w.screen_state);
        std::string message;
        if (!w.recording.stop(message)) {
            say_as(w.name, message);
        } else {
            say_as(w.name, "recording written to " + w.recording.path());
        }
    }
    SDL_StopTextInput();
    close_bell();
    if (w.canvas) SDL_FreeSurface(w.canvas);
    w.canvas = nullptr;
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_Quit();
}

void prepare_sdl() {
    // The programs' own handling of signals stays; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is scaled here and only the rows that changed are sent: the window's
    // surface must be the system's own (shared memory on X), not a texture that is drawn
    // whole with every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Keep the desktop's compositor running while the window is shown.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only a driver that shows a window on the display named: where that display cannot be
    // reached, SDL would take one that shows nothing (offscreen) and the window would never
    // be seen. A driver the user names in SDL_VIDEODRIVER stays theirs.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || chosen[0] == '\0') {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool on_wayland = wayland != nullptr && wayland[0] != '\0';
        SDL_SetHint(SDL_HINT_VIDEODRIVER, on_wayland ? "wayland,x11" : "x11");
    }
}

void* window_thread(void* arg) {
    Window& w = *static_cast<Window*>(arg);
    prepare_sdl();
    pass_errors_of_gone_windows();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_start(w, -1);
        return nullptr;
    }
    if (!create_window(w)) {
        if (w.window) SDL_DestroyWindow(w.window);
        w.window = nullptr;
        SDL_Quit();
        report_start(w, -1);
        return nullptr;
    }
    report_start(w, 1);
    run_window(w);
    return nullptr;
}

bool display_named() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

}  // namespace

bool window_available() {
    if (!display_named()) return false;
    if (g_window && g_window->running) return true;
    // Asked once a process: a display that cannot be reached may take a moment to say so.
    static int reached = -1;
    if (reached < 0) {
        prepare_sdl();
        reached = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GetNumVideoDisplays() > 0 ? 1 : 0;
        SDL_Quit();
    }
    return reached == 1;
}

std::string window_unusable() {
    if (!display_named() || window_available()) return "";
    std::string named;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        if (!named.empty()) named += " nor ";
        named += std::string(variable) + "=" + value;
    }
    return named.find(" nor ") != std::string::npos ? "neither " + named + " can be reached"
                                                    : named + " cannot be reached";
}

bool open_window(pc::Machine& m) {
    if (!display_named()) return false;
    if (g_window && g_window->running) return true;
    // One window a process, kept for the life of the process: a thread may still look at it
    // while the process ends.
    if (!g_window) g_window = new Window;
    Window& w = *g_window;
    w.m = &m;
    char name[pc::kProgramNameSize];
    pc::program_name(m, name);
    w.name = name[0] != '\0' ? name : "pc";
    w.stop = false;
    w.holding.store(false);
    w.start_result = 0;
    w.closed = false;
    w.title.clear();
    w.notice.clear();
    w.folder = start_folder();
    w.have_snapshot = false;
    w.queued.clear();
    w.cursor_row_drawn = -1;
    w.whole_window = true;
    const char* scale = std::getenv("PC_SCALE");
    if (!parse_scale_mode(scale, &w.scale_mode)) {
        say_as(w.name, std::string("PC_SCALE=") + scale + " is neither sharp nor integer; sharp is used");
        w.scale_mode = ScaleMode::sharp;
    }
    if (pthread_create(&w.thread, nullptr, window_thread, &w) != 0) return false;
    pthread_mutex_lock(&w.started_mutex);
    while (w.start_result == 0) pthread_cond_wait(&w.started, &w.started_mutex);
    pthread_mutex_unlock(&w.started_mutex);
    if (w.start_result < 0) {
        pthread_join(w.thread, nullptr);
        return false;
    }
    w.running = true;
    return true;
}

// A program that failed (a non-zero exit code, not a closed window) is not closed away at once:
// started from a desktop menu, its reason would go to a standard error nobody sees. The window
// keeps the last screen with the reason in its title until a key or the close button.
void hold_after_failure(Window& w, pc::Machine& m) {
    if (w.closed || pc::quit_requested(m)) return;
    char reason[pc::kEndNoteSize];
    const int code = pc::end_exit_code(m, reason);
    if (code == 0) return;
    // Named after the program that opened the window: the window's own picture of the machine
    // (and so its program name) may not be there yet when a program fails at once, and it
    // belongs to the window's thread.
    w.held_title = ended_notice(w.name, reason, code);
    w.released.store(false);
    w.holding.store(true);
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    while (!w.released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void close_window(pc::Machine& m) {
    if (!g_window || !g_window->running) return;
    Window& w = *g_window;
    if (!pthread_equal(pthread_self(), w.thread)) hold_after_failure(w, m);
    w.stop = true;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    if (pthread_equal(pthread_self(), w.thread)) {
        // Called from the window's own thread (it is ending the process): it stops on return.
        pthread_detach(w.thread);
    } else {
        pthread_join(w.thread, nullptr);
    }
    w.running = false;
}

}  // namespace host
