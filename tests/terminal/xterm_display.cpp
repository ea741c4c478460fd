/*
 * Runs a program inside a terminal emulator on a virtual X display, presses keys in it and takes
 * its window as an image. start() builds the command line for the chosen terminal, launches it in
 * a process group of its own and looks up its window; keys, resizing and captures then address
 * that window, so they need a successful start. The process id is shared by ended(), which
 * collects the terminal once it has exited, and the destructor, which kills one that has not.
 */
#include "tests/terminal/xterm_display.h"

#include <signal.h>
#include <sys/wait.h>

#include "tests/support/child_process.h"

namespace termtest {

using pctest::find_tool;

// The name is also the executable that available() looks for.
const char* name_of(PixelTerminal terminal) {
    switch (terminal) {
        case PixelTerminal::xterm: return "xterm";
        case PixelTerminal::mlterm: return "mlterm";
        case PixelTerminal::kitty: return "kitty";
    }
    return "";
}

bool XtermDisplay::available(PixelTerminal terminal) {
    return !find_tool("Xvfb").empty() && !find_tool(name_of(terminal)).empty() && !find_tool("xdotool").empty();
}

XtermDisplay::XtermDisplay() : x_("1600x1200x24") {}

XtermDisplay::~XtermDisplay() {
    if (xterm_ > 0) {
        // The negative pid signals the whole process group. Once ended() has reaped the terminal
        // the id is -1, so a number the system may have reused is never signalled.
        kill(-xterm_, SIGKILL);
        waitpid(xterm_, nullptr, 0);
    }
}

bool XtermDisplay::start(const std::vector<std::string>& argv, const std::string& workdir,
                         int columns, int rows, const std::vector<std::string>& env,
                         PixelTerminal terminal, const std::string& log_path,
                         const std::vector<std::string>& options) {
    if (display().empty()) return false;
    terminal_ = terminal;
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    std::vector<std::string> args;
    switch (terminal) {
        case PixelTerminal::xterm:
            // Everything after -e is the command to run, so it has to stay last here and for
            // mlterm; kitty takes the command straight after its options.
            args = {find_tool("xterm"), "-ti", "vt340", "-geometry", size, "-fn", "fixed", "-bg", "black",
                    "-fg", "gray", "-xrm", "XTerm*numColorRegisters: 256", "-xrm",
                    "XTerm*maxGraphicSize: 2000x2000", "-e"};
            break;
        case PixelTerminal::mlterm:
            args = {find_tool("mlterm"), "-g", size, "--bg", "black", "--fg", "gray", "--sbmod=none", "-e"};
            break;
        case PixelTerminal::kitty:
            args = {find_tool("kitty"), "--config", "NONE", "-o", "initial_window_width=" + std::to_string(columns) + "c",
                    "-o", "initial_window_height=" + std::to_string(rows) + "c", "-o", "background=#000000",
                    "-o", "foreground=#aaaaaa", "-o", "window_padding_width=0", "-o", "remember_window_size=no"};
            break;
    }
    // Extra options go in front of the closing -e: {..., "-e"} with {"-xrm", "R"} becomes {...,
    // "-xrm", "R", "-e"}. kitty's list has no -e, so they go at the end.
    if (!options.empty()) args.insert(args.end() - (terminal == PixelTerminal::kitty ? 0 : 1), options.begin(), options.end());
    args.insert(args.end(), argv.begin(), argv.end());
    std::vector<std::string> all_env = {"DISPLAY=" + display(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                        pctest::asan_options_without_leak_check()};
    all_env.insert(all_env.end(), env.begin(), env.end());
    // The unset variables describe the terminal the tests were started from and would mislead the
    // program about the one it runs in.
    xterm_ = pctest::start_child({.argv = args,
                                  .workdir = workdir,
                                  .stderr_path = log_path,
                                  .env = all_env,
                                  .unset = {"TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM"},
                                  .own_group = true});
    if (xterm_ < 0) return false;
    // The callback lets the wait notice a terminal that has already exited. If no window is found,
    // a terminal still running is left to the destructor.
    window_ = pctest::wait_for_window(find_tool("xdotool"), {"DISPLAY=" + display()}, xterm_, [this] { return ended(); });
    return !window_.empty();
}

bool XtermDisplay::keys(const std::vector<std::string>& names) {
    const std::string xdotool = find_tool("xdotool");
    const std::vector<std::string> env = {"DISPLAY=" + display()};
    // XTEST events go to whichever window has the focus, so it must be set, and --sync waited for,
    // before the keys are sent.
    if (!pctest::run_tool({xdotool, "windowfocus", "--sync", window_}, env)) return false;
    // Without --window: XTEST events, which xterm takes (it ignores sent events).
    std::vector<std::string> args = {xdotool, "key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    return pctest::run_tool(args, env).has_value();
}

bool XtermDisplay::resize(int columns, int rows, int cell_width, int cell_height) {
    // kitty gives the window manager no size in cells: its size in pixels.
    const bool cells = terminal_ != PixelTerminal::kitty;
    std::vector<std::string> args = {find_tool("xdotool"), "windowsize"};
    if (cells) args.push_back("--usehints");
    // For 90 x 30 cells of 9 x 18 pixels, kitty is given 810 x 540, while the others get 90 and
    // 30, which --usehints scales by the window's own size hints.
    args.insert(args.end(), {window_, std::to_string(cells ? columns : columns * cell_width),
                             std::to_string(cells ? rows : rows * cell_height)});
    return pctest::run_tool(args, {"DISPLAY=" + display()}).has_value();
}

std::optional<pctest::Image> XtermDisplay::capture() { return pctest::capture_window(display(), window_); }

// Does not block: WNOHANG yields 0 while the terminal runs. A child can be reaped only once, so
// the id is cleared and later calls answer true at the first test, as does a call before start().
bool XtermDisplay::ended() {
    if (xterm_ <= 0) return true;
    int status = 0;
    if (waitpid(xterm_, &status, WNOHANG) == xterm_) {
        xterm_ = -1;
        return true;
    }
    return false;
}

}  // namespace termtest
