// The SDL2 window: shows a machine from its memory at the display's rate and feeds it keys.
//
// Everything SDL does happens in the window's own thread: it creates the window, converts
// the machine's video memory into pixels whenever something on screen changed (the program
// never waits for it), and turns key and text events into BIOS words. The picture is first
// enlarged by whole pixels and then smoothed to its 4:3 place in the window, so pixels stay
// sharp at any size. F12 writes a PNG of the screen into the current folder, Ctrl-Alt-F5
// starts and stops a GIF recording there and Alt-Enter switches full screen; none of them
// reaches the program.
#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/front_ends.h"
#include "host/window/window_bell.h"
#include "host/window/window_keys.h"
#include "host/window/window_layout.h"
#include "host/window/window_recording.h"
#include "host/window/window_screenshot.h"
#include "pc/model/display.h"
#include "pc/model/render.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The text cursor blinks as a PC's does: 16 frames on, 16 off at 60 frames a second.
constexpr int kCursorBlinkMs = 267;

struct Window {
    pc::Machine* m = nullptr;
    pthread_t thread{};
    bool running = false;
    std::atomic<bool> stop{false};

    // Start-up handshake between open_window and the thread.
    pthread_cond_t started = PTHREAD_COND_INITIALIZER;
    pthread_mutex_t started_mutex = PTHREAD_MUTEX_INITIALIZER;
    int start_result = 0;  // 0 waiting, 1 up, -1 failed

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;  // the picture at 1:1
    SDL_Texture* sharp = nullptr;   // the picture enlarged by whole pixels
    int screen_w = 0, screen_h = 0;
    int sharp_k = 0;
    bool sharp_stale = true;  // the enlarged picture must be drawn again from `screen`
    int max_texture = 4096;
    bool targets = false;  // the renderer can draw into textures
    bool fullscreen = false;
    bool closed = false;   // the user closed the window
    char title[pc::kProgramNameSize + 1] = {};

    // The last snapshot of the machine's screen and the picture converted from it.
    pc::Screen screen_state;
    bool have_snapshot = false;
    bool cursor_drawn = false;  // the cursor blink phase the picture was converted in
    uint32_t pixels[pc::kMaxScreenWidth * pc::kMaxScreenHeight];
    WindowKeys keys;
    uint32_t bells_seen = 0;
    WindowRecording recording;
    bool title_recording = false;  // the title says that the window records
};

Window* g_window = nullptr;

void report_start(Window& w, int result) {
    pthread_mutex_lock(&w.started_mutex);
    w.start_result = result;
    pthread_cond_broadcast(&w.started);
    pthread_mutex_unlock(&w.started_mutex);
}

void set_title(Window& w) {
    const char* name = w.screen_state.program;
    const bool recording = w.recording.active();
    if (std::strcmp(name, w.title) == 0 && w.title[0] != '\0' && recording == w.title_recording) return;
    std::snprintf(w.title, sizeof w.title, "%s", name);
    w.title_recording = recording;
    std::string title = name[0] ? name : "PC";
    if (recording) title += " (recording)";
    SDL_SetWindowTitle(w.window, title.c_str());
}

bool create_window(Window& w) {
    SDL_Rect desk{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &desk) != 0) SDL_GetDisplayBounds(0, &desk);
    int s = initial_scale(desk.w, desk.h);
    w.window = SDL_CreateWindow("PC", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * s,
                                480 * s,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w.window) return false;
    SDL_SetWindowMinimumSize(w.window, 160, 120);
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w.renderer, &info) == 0 && info.max_texture_width > 0) {
        w.max_texture = std::min(info.max_texture_width, info.max_texture_height);
    }
    w.targets = SDL_RenderTargetSupported(w.renderer) == SDL_TRUE;
    set_title(w);
    // Shown only now: a renderer may have to make the window again for its kind of drawing.
    SDL_ShowWindow(w.window);
    return true;
}

void drop_textures(Window& w) {
    if (w.sharp) SDL_DestroyTexture(w.sharp);
    if (w.screen) SDL_DestroyTexture(w.screen);
    w.sharp = w.screen = nullptr;
    w.screen_w = w.screen_h = w.sharp_k = 0;
}

// Grows the window when a new mode's picture would not fit it at 1:1 and the desktop has
// room; a window the user made larger is left alone.
void fit_window_to(Window& w, int picture_w) {
    if (w.fullscreen) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w.window, &ww, &wh);
    int need_w = picture_w, need_h = picture_w * 3 / 4;
    if (ww >= need_w && wh >= need_h) return;
    SDL_Rect desk{0, 0, need_w, need_h};
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(w.window), &desk) != 0) return;
    if (need_w > desk.w || need_h > desk.h) return;
    SDL_SetWindowSize(w.window, std::max(ww, need_w), std::max(wh, need_h));
}

// Takes a snapshot when the machine's screen moved on, converts it when it or the cursor's
// blink changed, and uploads it. True when the window must be drawn again.
bool update_picture(Window& w, bool cursor_on) {
    pc::Screen& s = w.screen_state;
    bool fresh = false;
    if (!w.have_snapshot || pc::video_generation(*w.m) != s.generation) {
        pc::take_snapshot(*w.m, s);
        fresh = s.changed || !w.have_snapshot;
        w.have_snapshot = true;
    }
    const bool blink = s.text && s.cursor.visible && cursor_on != w.cursor_drawn;
    if (!fresh && !blink && w.screen != nullptr) return false;
    const int pw = s.width, ph = s.height;
    if (pw <= 0 || ph <= 0) return false;
    pc::render_rgb(s, w.pixels, cursor_on);
    w.cursor_drawn = cursor_on;
    if (pw != w.screen_w || ph != w.screen_h || !w.screen) {
        drop_textures(w);
        w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, pw, ph);
        if (!w.screen) return false;
        SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
        w.screen_w = pw;
        w.screen_h = ph;
        fit_window_to(w, pw);
    }
    if (SDL_UpdateTexture(w.screen, nullptr, w.pixels, pw * 4) != 0) {
        drop_textures(w);
        return false;
    }
    w.sharp_stale = true;
    return true;
}

// Draws the uploaded picture into its place in the window.
void present(Window& w) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    SDL_SetRenderTarget(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.screen) {
        PictureRect r = picture_rect(w.screen_w, ow, oh);
        SDL_Rect dst{r.x, r.y, r.w, r.h};
        int k = w.targets ? sharp_factor(w.screen_w, w.screen_h, r, w.max_texture) : 1;
        if (k > 1 && k != w.sharp_k) {
            if (w.sharp) SDL_DestroyTexture(w.sharp);
            w.sharp = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_TARGET, w.screen_w * k, w.screen_h * k);
            if (w.sharp) SDL_SetTextureScaleMode(w.sharp, SDL_ScaleModeLinear);
            w.sharp_k = w.sharp ? k : 0;
            w.sharp_stale = true;
        }
        if (k > 1 && w.sharp) {
            // Whole-pixel enlargement first (only when the picture changed), then the smooth
            // step to the window's size.
            if (w.sharp_stale) {
                SDL_SetRenderTarget(w.renderer, w.sharp);
                SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
                SDL_SetRenderTarget(w.renderer, nullptr);
                w.sharp_stale = false;
            }
            SDL_RenderCopy(w.renderer, w.sharp, nullptr, &dst);
        } else {
            SDL_SetTextureScaleMode(w.screen, k > 1 || r.w < w.screen_w ? SDL_ScaleModeLinear
                                                                         : SDL_ScaleModeNearest);
            SDL_RenderCopy(w.renderer, w.screen, nullptr, &dst);
        }
    }
    SDL_RenderPresent(w.renderer);
}

void take_screenshot(Window& w, bool cursor_on) {
    pc::take_snapshot(*w.m, w.screen_state);
    w.have_snapshot = true;
    const pc::Screen& s = w.screen_state;
    pc::render_rgb(s, w.pixels, cursor_on);
    w.cursor_drawn = cursor_on;
    w.screen_w = w.screen_h = 0;  // the picture is uploaded again
    char path[64];
    if (!write_screenshot_file(w.pixels, s.width, s.height, w.title[0] ? w.title : "screen", path,
                               sizeof path)) {
        std::fprintf(stderr, "window: could not write a screenshot\n");
    }
}

void toggle_recording(Window& w) {
    std::string message;
    if (!w.recording.toggle(w.screen_state, w.title[0] ? w.title : "screen", message)) {
        std::fprintf(stderr, "window: %s\n", message.c_str());
    }
    set_title(w);
}

// Keys into the BIOS buffer; a full buffer loses the key with a beep, as on a PC.
void push_words(Window& w, const KeyWords& words) {
    for (int i = 0; i < words.count; ++i) {
        if (!pc::push_key(*w.m, words.word[i])) ring_bell();
    }
}

void user_closed(Window& w) {
    if (w.closed) return;
    w.closed = true;
    SDL_HideWindow(w.window);
    pc::quit_machine(*w.m);
}

void handle_event(Window& w, const SDL_Event& e, bool cursor_on, bool* dirty) {
    KeyWords words;
    switch (e.type) {
        case SDL_QUIT:
            user_closed(w);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: user_closed(w); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: *dirty = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (w.closed) break;
            switch (w.keys.key_down(e.key, words)) {
                case WindowAction::screenshot:
                    if (!e.key.repeat) take_screenshot(w, cursor_on);
                    break;
                case WindowAction::toggle_fullscreen:
                    if (!e.key.repeat) {
                        w.fullscreen = !w.fullscreen;
                        SDL_SetWindowFullscreen(w.window,
                                                w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    }
                    break;
                case WindowAction::toggle_recording:
                    if (!e.key.repeat) toggle_recording(w);
                    break;
                case WindowAction::none:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            if (!w.closed) w.keys.text_input(e.text.text, words);
            break;
        case SDL_RENDER_TARGETS_RESET:
            w.sharp_stale = true;  // the enlarged picture's contents are gone
            *dirty = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            w.screen = w.sharp = nullptr;  // gone with the device
            w.screen_w = w.screen_h = w.sharp_k = 0;
            *dirty = true;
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
    return 1000 / 60;
}

void run_window(Window& w) {
    const Clock::time_point origin = Clock::now();
    int period = refresh_period_ms(w);
    Clock::time_point next_frame = origin;
    pc::take_snapshot(*w.m, w.screen_state);
    w.have_snapshot = false;  // converted in the first frame
    w.bells_seen = w.screen_state.bells;
    SDL_StartTextInput();

    while (!w.stop.load()) {
        auto now = Clock::now();
        int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - origin).count();
        bool cursor_on = (ms / kCursorBlinkMs) % 2 == 0;
        bool dirty = false;

        SDL_Event e;
        while (SDL_PollEvent(&e)) handle_event(w, e, cursor_on, &dirty);
        KeyWords words;
        w.keys.end_of_events(words);
        push_words(w, words);

        if (!w.closed) {
            if (update_picture(w, cursor_on)) dirty = true;
            w.recording.frame(w.screen_state);
            set_title(w);
            if (dirty) present(w);
        }
        if (w.screen_state.bells != w.bells_seen) {
            w.bells_seen = w.screen_state.bells;
            ring_bell();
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
        pc::take_snapshot(*w.m, w.screen_state);  // the last picture, as the program left it
        w.recording.frame(w.screen_state);
        std::string message;
        if (!w.recording.stop(message)) std::fprintf(stderr, "window: %s\n", message.c_str());
    }
    SDL_StopTextInput();
    close_bell();
    drop_textures(w);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.renderer = nullptr;
    w.window = nullptr;
    SDL_Quit();
}

void prepare_sdl() {
    // The programs' own handling of signals stays; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Our scaling decides how pixels are smoothed.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Keep the desktop's compositor running while the window is shown.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

void* window_thread(void* arg) {
    Window& w = *static_cast<Window*>(arg);
    prepare_sdl();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_start(w, -1);
        return nullptr;
    }
    if (!create_window(w)) {
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        if (w.window) SDL_DestroyWindow(w.window);
        w.renderer = nullptr;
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
    prepare_sdl();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    bool ok = SDL_GetNumVideoDisplays() > 0;
    SDL_Quit();
    return ok;
}

bool open_window(pc::Machine& m) {
    if (!display_named()) return false;
    if (g_window && g_window->running) return true;
    // One window a process, kept for the life of the process: a thread may still look at it
    // while the process ends.
    if (!g_window) g_window = new Window;
    Window& w = *g_window;
    w.m = &m;
    w.stop = false;
    w.start_result = 0;
    w.closed = false;
    w.title[0] = '\0';
    w.have_snapshot = false;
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

void close_window(pc::Machine&) {
    if (!g_window || !g_window->running) return;
    Window& w = *g_window;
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
