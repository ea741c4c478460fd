// What the terminal can show: its colours, its character set, and whether it draws pixels.
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/locale_text.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_state.h"

namespace host {
namespace {

// PC colour numbers (bit 0 blue, 1 green, 2 red) to the ANSI order (bit 0 red, 2 blue).
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How long the terminal may take to answer the questions at start.
constexpr int kAnswerMs = 150;
// How long answers that come later (over a slow link) are still taken out of the keys.
constexpr auto kLateAnswers = std::chrono::seconds(5);

bool env_is(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strcmp(v, value) == 0;
}

bool env_has(const char* name, const char* part) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strstr(v, part) != nullptr;
}

// Sends `questions`, which end with the primary device attributes (every terminal answers
// them, and last), and waits a moment for the answers; those that come later are taken from
// the keys.
void ask(Terminal& t, const std::string& questions) {
    t.answers.primary = false;
    write_all(t, questions);
    std::vector<uint8_t> bytes;
    read_terminal_answers(STDIN_FILENO, kAnswerMs, bytes, t.answers);
    t.pending.insert(t.pending.end(), bytes.begin(), bytes.end());
    if (!t.answers.primary) t.answers_until = Clock::now() + kLateAnswers;
}

// The sixel colour registers and the largest image, asked only of a terminal that said it
// shows sixel: others (kitty among them) take the question for a malformed sequence and say
// so. A larger image xterm does not show at all.
const char kRegistersQuestion[] = "\x1b[?1;1;0S\x1b[?2;4;0S\x1b[c";

void ask_registers(Terminal& t) {
    if (!t.answers.primary || !t.answers.sixel || t.answers.colour_registers > 0 || t.registers_asked) return;
    t.registers_asked = true;
    ask(t, kRegistersQuestion);
}

// Asks what the terminal shows: the kitty query (a 1 x 1 image, not kept), the text area's
// size, then the primary device attributes; a sixel terminal then its colour registers.
void ask_terminal(Terminal& t) {
    t.registers_asked = false;
    ask(t, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c");
    ask_registers(t);
}

// The way of showing pictures from the answers so far, the environment and the choice asked for.
void apply_answers(Terminal& t) {
    TerminalAnswers a = t.answers;
    const std::string& choice = t.graphics_choice;
    const bool forced = choice == "sixel" || choice == "kitty";
    if (choice == "sixel") a.sixel = true, a.kitty = false;
    if (choice == "kitty") a.kitty = true;
    if (!forced && !a.kitty && (env_has("TERM", "kitty") || std::getenv("KITTY_WINDOW_ID"))) {
        a.kitty = true;
    }
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
        ws.ws_col > 0 && ws.ws_row > 0) {
        t.cell_width = ws.ws_xpixel / ws.ws_col;
        t.cell_height = ws.ws_ypixel / ws.ws_row;
    } else if (a.text_width > 0 && a.text_height > 0 && COLS > 0 && LINES > 0) {
        t.cell_width = a.text_width / COLS;
        t.cell_height = a.text_height / LINES;
    }
    t.colour_registers = a.colour_registers > 0 ? a.colour_registers : 256;
    t.sixel_width = a.sixel_width;
    t.sixel_height = a.sixel_height;
    const bool sized = t.cell_width > 0 && t.cell_height > 0;
    t.pictures = Pictures::symbols;
    if (a.kitty) {
        t.pictures = Pictures::kitty;  // the terminal scales where the size is not known
    } else if (a.sixel && sized) {
        t.pictures = Pictures::sixel;
    } else if (a.sixel && forced) {
        t.pictures = Pictures::sixel;
        t.cell_width = 10, t.cell_height = 20;  // a guess: the pictures still show
    }
}

}  // namespace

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
    if (host::ctype_is_utf8()) return true;
    if (host::no_locale_named()) {
        if (std::setlocale(LC_CTYPE, "C.UTF-8") && host::ctype_is_utf8()) return true;
    }
    return false;
}

void choose_pictures(Terminal& t) {
    t.cell_width = t.cell_height = 0;
    if (!parse_scale_mode(std::getenv("PC_SCALE"), &t.scale)) t.scale = ScaleMode::sharp;
    const char* asked = std::getenv("PC_TERMINAL_GRAPHICS");
    t.graphics_choice = asked != nullptr ? asked : "auto";
    if (t.graphics_choice == "symbols") return;
    const bool forced = t.graphics_choice == "sixel" || t.graphics_choice == "kitty";
    // tmux and GNU screen pass neither protocol on; the Linux console shows no pixels.
    if (!forced && (std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
                    env_is("TERM", "linux"))) {
        return;
    }
    ask_terminal(t);
    apply_answers(t);
}

bool take_late_answers(Terminal& t) {
    if (t.answers_until == Clock::time_point{}) return false;
    const bool cut_short = take_terminal_answers(t.pending, t.answers);
    if (!t.answers.primary && Clock::now() < t.answers_until) return cut_short;
    t.answers_until = {};
    if (t.answers.primary && t.answers.sixel && t.answers.colour_registers == 0 && !t.registers_asked) {
        // Said late: the registers are asked now and taken in as late answers again.
        t.registers_asked = true;
        t.answers.primary = false;
        write_all(t, kRegistersQuestion);
        t.answers_until = Clock::now() + kLateAnswers;
    }
    const Pictures before = t.pictures;
    apply_answers(t);
    if (t.pictures != before) t.full = true;
    return false;
}

}  // namespace host
