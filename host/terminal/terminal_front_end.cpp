// Shows a machine in the terminal of standard input and output and feeds it the terminal's
// keys, from a thread of the process that owns the machine.
//
// Text mode goes through ncurses, cell for cell: each byte as the Unicode character of the
// code page, the attribute as one of 16 x 8 colour pairs (bright foregrounds as bold where
// the terminal has only 8 colours; blink shown steady, as in the window), the cursor where
// the BIOS has it. ncurses sends only the cells that changed. A terminal smaller than 80 x 25
// gets a short message instead until it is enlarged.
//
// Graphics modes are drawn by this file itself, as upper half blocks in true colour, in the
// nearest of 256 colours, or in the nearest of 16 or 8, whatever the terminal offers; only
// cells whose colours changed are sent, at most 20 frames a second while the picture changes.
// ncurses is told to repaint everything when text mode comes back.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/front_ends.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_restore.h"
#include "pc/model/display.h"
#include "pc/model/font.h"
#include "pc/model/keys.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

using pc::kTextColumns;
using pc::kTextRows;
constexpr int kTextBytes = kTextRows * pc::kTextRowBytes;
constexpr int kTickMs = 10;                                   // input and screen checks
constexpr auto kEscDelay = std::chrono::milliseconds(40);     // a lone ESC is the Esc key
constexpr auto kPictureInterval = std::chrono::milliseconds(50);
constexpr size_t kMaxQueuedKeys = 64;  // typed ahead while the BIOS buffer is full

// PC colour numbers (bit 0 blue, 1 green, 2 red) to the ANSI order (bit 0 red, 2 blue).
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Depth { mono, ansi8, ansi16, c256, direct };
enum class Showing { nothing, text, too_small, picture };

struct Terminal {
    pc::Machine* m = nullptr;
    SCREEN* screen = nullptr;
    // Made with new and deleted once joined: a process that exits without closing the
    // terminal must not meet a running thread's destructor.
    std::thread* thread = nullptr;
    std::atomic<bool> stop{false};
    termios saved{};
    std::string saved_ctype;
    bool utf8 = true;
    bool colour = false;    // text mode in colour pairs
    bool pairs16 = false;   // 16 foregrounds in the pairs (else bold for the bright ones)
    Depth depth = Depth::mono;
    std::vector<TerminalKey> described;
    std::string enter_screen;  // what puts the terminal into its screen mode again
    // What each byte of the code page is shown as: its character, or where the locale cannot
    // show that, a line-drawing character of the terminal (ACS) or '?'.
    wchar_t shown[256] = {};
    const cchar_t* line_drawing[256] = {};

    // keys
    std::vector<uint8_t> pending;
    Clock::time_point last_byte{};
    std::deque<uint16_t> queued;
    bool input_open = true;

    // screen
    Showing showing = Showing::nothing;
    bool full = true;
    uint32_t bell_count = 0;
    int cursor_shown = -1;   // the curs_set state last asked for
    int small_columns = 0, small_rows = 0;
    uint8_t cells[kTextBytes] = {};
    pc::Screen* snapshot = nullptr;  // the machine's screen as last taken (on the heap: 1 MB)
    std::vector<PictureCell> picture, shown_picture;
    PictureLayout layout;
    Clock::time_point last_picture{};
    std::string out;
    bool output_ok = true;
};

Terminal g_terminal;
bool g_open = false;

// --- output written past ncurses ---

void write_all(Terminal& t, const std::string& bytes) {
    size_t done = 0;
    while (t.output_ok && done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {  // a non-blocking terminal that is full: wait a little
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) {
            t.output_ok = false;  // the terminal is gone
            break;
        }
        done += static_cast<size_t>(n);
    }
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
    return s;
}

void set_cursor(Terminal& t, int visibility) {
    if (t.cursor_shown == visibility) return;
    curs_set(visibility);
    t.cursor_shown = visibility;
}

// --- text mode ---

attr_t text_attributes(const Terminal& t, uint8_t attribute, short* pair) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    if (!t.colour) {
        *pair = 0;
        attr_t a = A_NORMAL;
        if (bg != 0) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
        return a;
    }
    if (t.pairs16) {
        *pair = static_cast<short>(1 + fg * 8 + bg);
        return A_NORMAL;
    }
    if ((fg & 7) == 0 && bg == 0) {
        // Pair 0 is the terminal's default colours, so black on black has no pair: grey on
        // black dimmed for dark grey, and (see put_cell) a blank for black.
        *pair = 7 * 8;
        return (fg & 8) ? A_DIM : A_NORMAL;
    }
    *pair = static_cast<short>((fg & 7) * 8 + bg);
    return (fg & 8) ? A_BOLD : A_NORMAL;
}

void put_cell(Terminal& t, int row, int col, uint8_t ch, uint8_t attribute) {
    bool blank = t.colour && !t.pairs16 && (attribute & 0x7F) == 0;  // black on black
    short pair = 0;
    attr_t a = text_attributes(t, attribute, &pair);
    cchar_t cell;
    if (t.line_drawing[ch] != nullptr && !blank) {
        wchar_t text[CCHARW_MAX];
        attr_t ignored_attr;
        short ignored_pair;
        getcchar(t.line_drawing[ch], text, &ignored_attr, &ignored_pair, nullptr);
        setcchar(&cell, text, a | (ignored_attr & A_ALTCHARSET), pair, nullptr);
    } else {
        wchar_t text[2] = {blank ? L' ' : t.shown[ch], L'\0'};
        setcchar(&cell, text, a, pair, nullptr);
    }
    mvwadd_wch(stdscr, row, col, &cell);
}

// The terminal's line-drawing character for a code point the locale cannot show.
const cchar_t* line_drawing_for(uint32_t c) {
    switch (c) {
        case 0x2500: case 0x2550: return c == 0x2500 ? WACS_HLINE : WACS_D_HLINE;
        case 0x2502: case 0x2551: return c == 0x2502 ? WACS_VLINE : WACS_D_VLINE;
        case 0x250C: case 0x2552: case 0x2553: return WACS_ULCORNER;
        case 0x2510: case 0x2555: case 0x2556: return WACS_URCORNER;
        case 0x2514: case 0x2558: case 0x2559: return WACS_LLCORNER;
        case 0x2518: case 0x255B: case 0x255C: return WACS_LRCORNER;
        case 0x251C: case 0x255E: case 0x255F: return WACS_LTEE;
        case 0x2524: case 0x2561: case 0x2562: return WACS_RTEE;
        case 0x252C: case 0x2564: case 0x2565: return WACS_TTEE;
        case 0x2534: case 0x2567: case 0x2568: return WACS_BTEE;
        case 0x253C: case 0x256A: case 0x256B: return WACS_PLUS;
        case 0x2554: return WACS_D_ULCORNER;
        case 0x2557: return WACS_D_URCORNER;
        case 0x255A: return WACS_D_LLCORNER;
        case 0x255D: return WACS_D_LRCORNER;
        case 0x2560: return WACS_D_LTEE;
        case 0x2563: return WACS_D_RTEE;
        case 0x2566: return WACS_D_TTEE;
        case 0x2569: return WACS_D_BTEE;
        case 0x256C: return WACS_D_PLUS;
        case 0x2588: return WACS_BLOCK;
        case 0x2591: return WACS_BOARD;
        case 0x2592: case 0x2593: return WACS_CKBOARD;
        case 0x2191: case 0x25B2: return WACS_UARROW;
        case 0x2193: case 0x25BC: return WACS_DARROW;
        case 0x2190: case 0x25C4: return WACS_LARROW;
        case 0x2192: case 0x25BA: return WACS_RARROW;
        case 0x00B7: case 0x2219: return WACS_BULLET;
        case 0x00B0: return WACS_DEGREE;
        case 0x00B1: return WACS_PLMINUS;
        case 0x2264: return WACS_LEQUAL;
        case 0x2265: return WACS_GEQUAL;
        case 0x03C0: return WACS_PI;
        case 0x00A3: return WACS_STERLING;
        case 0x2666: return WACS_DIAMOND;
        default: return nullptr;
    }
}

// How each byte is shown: in a UTF-8 locale as its character; otherwise as its character
// where the locale's character set has it, else by line drawing or as '?'.
void choose_glyphs(Terminal& t) {
    for (int b = 0; b < 256; ++b) {
        uint32_t c = pc::codepage_unicode[b];
        t.shown[b] = static_cast<wchar_t>(c);
        t.line_drawing[b] = nullptr;
        if (t.utf8 || c < 0x80) continue;
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<size_t>(-1)) continue;
        t.line_drawing[b] = line_drawing_for(c);
        t.shown[b] = L'?';
    }
}

void show_too_small(Terminal& t) {
    if (t.showing == Showing::too_small && !t.full && t.small_columns == COLS &&
        t.small_rows == LINES) {
        return;
    }
    if (t.showing == Showing::picture) clearok(curscr, TRUE);
    t.showing = Showing::too_small;
    t.full = false;
    t.small_columns = COLS;
    t.small_rows = LINES;
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    char text[96];
    std::snprintf(text, sizeof text, "Please enlarge the terminal to 80 x 25 (it is %d x %d).",
                  COLS, LINES);
    mvwaddstr(stdscr, 0, 0, text);
    set_cursor(t, 0);
    wnoutrefresh(stdscr);
    doupdate();
}

void draw_text(Terminal& t, const uint8_t* memory, int cursor_col, int cursor_row, bool visible) {
    if (COLS < kTextColumns || LINES < kTextRows) {
        show_too_small(t);
        return;
    }
    bool full = t.full || t.showing != Showing::text;
    if (full) {
        if (t.showing == Showing::picture) clearok(curscr, TRUE);
        wattrset(stdscr, A_NORMAL);
        werase(stdscr);
    }
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextColumns; ++col) {
            int i = (row * kTextColumns + col) * 2;
            if (!full && memory[i] == t.cells[i] && memory[i + 1] == t.cells[i + 1]) continue;
            put_cell(t, row, col, memory[i], memory[i + 1]);
        }
    }
    std::memcpy(t.cells, memory, kTextBytes);
    bool on = visible && cursor_col < kTextColumns && cursor_row < kTextRows;
    if (on) wmove(stdscr, cursor_row, cursor_col);
    set_cursor(t, on ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
    t.showing = Showing::text;
    t.full = false;
}

// --- graphics modes ---

// A colour as the terminal gets it: the RGB itself, or the number of the nearest colour.
uint32_t colour_code(Depth depth, uint32_t rgb) {
    switch (depth) {
        case Depth::direct: return rgb;
        case Depth::c256: return nearest_256(rgb);
        case Depth::ansi16: return nearest_ansi(rgb, 16);
        case Depth::ansi8: return nearest_ansi(rgb, 8);
        case Depth::mono: break;
    }
    return 0;
}

void append_colour(std::string& out, Depth depth, bool background, uint32_t code) {
    char buf[32];
    switch (depth) {
        case Depth::direct:
            std::snprintf(buf, sizeof buf, "\x1b[%d;2;%u;%u;%um", background ? 48 : 38,
                          (code >> 16) & 0xFF, (code >> 8) & 0xFF, code & 0xFF);
            break;
        case Depth::c256:
            std::snprintf(buf, sizeof buf, "\x1b[%d;5;%um", background ? 48 : 38, code);
            break;
        case Depth::ansi16:
        case Depth::ansi8:
            std::snprintf(buf, sizeof buf, "\x1b[%um",
                          (code < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (code & 7));
            break;
        case Depth::mono: return;
    }
    out += buf;
}

bool lit(uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r * 3 + g * 6 + b > 10 * 64;
}

void draw_picture(Terminal& t, const pc::Screen& s) {
    PictureLayout layout = fit_picture(COLS, LINES);
    bool full = t.full || t.showing != Showing::picture || layout.columns != t.layout.columns ||
                layout.rows != t.layout.rows || layout.left != t.layout.left ||
                layout.top != t.layout.top;
    size_t cells = static_cast<size_t>(layout.columns) * layout.rows;
    t.picture.resize(cells);
    scale_picture(s.pixels, s.width, s.height, s.palette, layout, t.picture.data());

    std::string& out = t.out;
    out.clear();
    char buf[32];
    if (full) {
        set_cursor(t, 0);
        doupdate();  // sends the cursor change before the picture
        // Black all round the picture, as the border of a monitor.
        out += "\x1b[0m";
        if (t.depth != Depth::mono) append_colour(out, t.depth, true, colour_code(t.depth, 0));
        std::string blank(static_cast<size_t>(COLS), ' ');
        for (int row = 0; row < LINES; ++row) {
            std::snprintf(buf, sizeof buf, "\x1b[%d;1H", row + 1);
            out += buf;
            out += blank;
        }
        t.shown_picture.assign(cells, PictureCell{});
    }
    uint32_t fg = UINT32_MAX, bg = UINT32_MAX;  // colours in force: unknown
    int at_row = -1, at_col = -1;              // where the terminal's cursor stands
    for (int row = 0; row < layout.rows; ++row) {
        for (int col = 0; col < layout.columns; ++col) {
            size_t i = static_cast<size_t>(row) * layout.columns + col;
            const PictureCell& cell = t.picture[i];
            if (!full && cell == t.shown_picture[i]) continue;
            int screen_row = layout.top + row, screen_col = layout.left + col;
            if (screen_row != at_row || screen_col != at_col) {
                std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", screen_row + 1, screen_col + 1);
                out += buf;
            }
            if (t.depth == Depth::mono) {
                bool top = lit(cell.top), bottom = lit(cell.bottom);
                if (!t.utf8) out += top || bottom ? '#' : ' ';
                else if (top && bottom) out += "\u2588";
                else if (top) out += "\u2580";
                else if (bottom) out += "\u2584";
                else out += ' ';
            } else if (!t.utf8) {
                uint32_t b = colour_code(t.depth, cell.top);
                if (b != bg) append_colour(out, t.depth, true, bg = b);
                out += ' ';
            } else {
                uint32_t f = colour_code(t.depth, cell.top);
                uint32_t b = colour_code(t.depth, cell.bottom);
                if (f != fg) append_colour(out, t.depth, false, fg = f);
                if (b != bg) append_colour(out, t.depth, true, bg = b);
                out += "\u2580";  // upper half block: top pixel in front, bottom behind
            }
            at_row = screen_row;
            at_col = screen_col + 1;
            t.shown_picture[i] = cell;
        }
    }
    if (!out.empty()) {
        out += "\x1b[0m";
        write_all(t, out);
    }
    t.layout = layout;
    t.showing = Showing::picture;
    t.full = false;
}

// --- the screen, from the machine ---

void update_screen(Terminal& t) {
    pc::Screen& s = *t.snapshot;
    const Clock::time_point now = Clock::now();
    if (!t.full && pc::video_generation(*t.m) == s.generation) return;
    // A picture that changes is sent at a steady rate: the next frame comes in its time.
    if (!t.full && t.showing == Showing::picture && now - t.last_picture < kPictureInterval) return;
    pc::take_snapshot(*t.m, s);
    if (s.changed || t.full) {
        if (!s.text) {
            draw_picture(t, s);
            t.last_picture = now;
        } else {
            draw_text(t, &s.cells[0][0], s.cursor.column, s.cursor.row, s.cursor.visible);
        }
    }
    if (s.bells != t.bell_count) {
        t.bell_count = s.bells;
        beep();
    }
}

// --- keys ---

void read_keys(Terminal& t, int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = poll(&p, t.input_open ? 1 : 0, timeout_ms);
    if (r > 0 && (p.revents & POLLIN)) {
        uint8_t buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            t.pending.insert(t.pending.end(), buf, buf + n);
            t.last_byte = Clock::now();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            t.input_open = false;
        }
    } else if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        t.input_open = false;
    }
    if (!t.pending.empty()) {
        bool at_rest = Clock::now() - t.last_byte >= kEscDelay;
        std::vector<uint16_t> words;
        size_t used = decode_terminal_keys(t.pending.data(), t.pending.size(), at_rest, words,
                                           &t.described);
        t.pending.erase(t.pending.begin(), t.pending.begin() + static_cast<long>(used));
        for (uint16_t w : words) {
            if (t.queued.size() < kMaxQueuedKeys) t.queued.push_back(w);
        }
    }
    while (!t.queued.empty() && pc::push_key(*t.m, t.queued.front())) t.queued.pop_front();
}

// The key sequences of the terminal's description.
std::vector<TerminalKey> described_keys() {
    struct Named {
        const char* name;
        pc::Key key;
        uint8_t modifiers;
    };
    static constexpr Named kNamed[] = {
        {"kf1", pc::Key::f1, 0},          {"kf2", pc::Key::f2, 0},
        {"kf3", pc::Key::f3, 0},          {"kf4", pc::Key::f4, 0},
        {"kf5", pc::Key::f5, 0},          {"kf6", pc::Key::f6, 0},
        {"kf7", pc::Key::f7, 0},          {"kf8", pc::Key::f8, 0},
        {"kf9", pc::Key::f9, 0},          {"kf10", pc::Key::f10, 0},
        {"kf11", pc::Key::f11, 0},        {"kf12", pc::Key::f12, 0},
        {"kcuu1", pc::Key::up, 0},        {"kcud1", pc::Key::down, 0},
        {"kcub1", pc::Key::left, 0},      {"kcuf1", pc::Key::right, 0},
        {"khome", pc::Key::home, 0},      {"kend", pc::Key::end, 0},
        {"kpp", pc::Key::page_up, 0},     {"knp", pc::Key::page_down, 0},
        {"kich1", pc::Key::insert, 0},    {"kdch1", pc::Key::del, 0},
        {"kcbt", pc::Key::tab, pc::kShift}, {"kent", pc::Key::kp_enter, 0},
    };
    std::vector<TerminalKey> keys;
    for (const Named& n : kNamed) {
        std::string s = capability(n.name);
        if (s.size() < 2 || s[0] != '\x1b') continue;
        keys.push_back({s, pc::key_word(n.key, n.modifiers)});
    }
    return keys;
}

// --- the thread ---

void take_new_size(Terminal& t) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
    }
    clearok(curscr, TRUE);
    t.full = true;
}

void run(Terminal& t) {
    while (!t.stop.load()) {
        if (terminal_was_restored() || !t.output_ok) {
            // Put back by a signal or gone: nothing may be drawn any more.
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            continue;
        }
        read_keys(t, kTickMs);
        if (take_terminal_resumed()) {
            write_all(t, t.enter_screen);
            t.cursor_shown = -1;
            take_new_size(t);
        }
        if (take_terminal_resized()) take_new_size(t);
        update_screen(t);
    }
}

Depth colour_depth() {
    if (!has_colors()) return Depth::mono;
    const char* ct = std::getenv("COLORTERM");
    if (ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0)) {
        return Depth::direct;
    }
    if (tigetflag("RGB") > 0 || tigetflag("Tc") > 0) return Depth::direct;
    if (COLORS >= 256) return Depth::c256;
    if (COLORS >= 16) return Depth::ansi16;
    return Depth::ansi8;
}

void set_up_colours(Terminal& t) {
    t.colour = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
    if (!t.colour) return;
    t.pairs16 = COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8;
    if (t.pairs16) {
        for (int fg = 0; fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(kAnsiOfPc[fg & 7] + (fg & 8)), kAnsiOfPc[bg]);
            }
        }
        return;
    }
    // Eight colours, bright foregrounds in bold: pairs 1 to 63, all but black on black.
    for (int fg = 0; fg < 8; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            if (fg == 0 && bg == 0) continue;
            init_pair(static_cast<short>(fg * 8 + bg), kAnsiOfPc[fg], kAnsiOfPc[bg]);
        }
    }
}

// The locale's character type, UTF-8 where the environment names no locale at all (terminals
// of today are UTF-8). Only LC_CTYPE: the programs' number formats stay those of "C".
bool choose_ctype(Terminal& t) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    t.saved_ctype = current ? current : "C";
    std::setlocale(LC_CTYPE, "");
    auto is_utf8 = [] {
        const char* set = nl_langinfo(CODESET);
        return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
    };
    if (is_utf8()) return true;
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return v == nullptr || v[0] == '\0';
    };
    if (unset("LC_ALL") && unset("LC_CTYPE") && unset("LANG")) {
        if (std::setlocale(LC_CTYPE, "C.UTF-8") && is_utf8()) return true;
    }
    return false;
}

}  // namespace

bool open_terminal(pc::Machine& m) {
    if (g_open) return false;
    Terminal& t = g_terminal;
    if (tcgetattr(STDIN_FILENO, &t.saved) != 0) return false;
    t.utf8 = choose_ctype(t);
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
    t.depth = colour_depth();
    t.described = described_keys();
    t.enter_screen = capability("smcup") + capability("smkx");
    set_terminal_restore_bytes(capability("sgr0") + capability("cnorm") + capability("rmcup") +
                               capability("rmkx"));

    t.m = &m;
    t.stop.store(false);
    t.pending.clear();
    t.queued.clear();
    t.input_open = true;
    t.showing = Showing::nothing;
    t.full = true;
    t.cursor_shown = -1;
    t.output_ok = true;
    if (t.snapshot == nullptr) t.snapshot = new pc::Screen;
    pc::take_snapshot(m, *t.snapshot);
    t.bell_count = t.snapshot->bells;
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
    if (!terminal_was_restored()) {
        curs_set(1);  // the shell gets its cursor back whatever the program left
        endwin();
    }
    delscreen(t.screen);
    t.screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t.saved);
    disarm_terminal_restore();
    std::setlocale(LC_CTYPE, t.saved_ctype.c_str());
    t.m = nullptr;
    g_open = false;
}

}  // namespace host
