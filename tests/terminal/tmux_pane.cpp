/*
 * Runs a program in a detached tmux session on a private server and reads its screen back as cells
 * with colours. Commands for the pane pass through one helper, which adds this object's socket and
 * configuration and waits for the tmux client to finish. start() has to succeed before keys,
 * captures or queries have a pane to act on. A capture turns tmux's text and colour sequences into
 * rows, and the waiting functions poll either such captures or the file in which the wrapping
 * shell leaves the exit status.
 */
#include "tests/terminal/tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/utf8.h"
#include "tests/support/pcrun_test.h"

extern char** environ;

namespace termtest {
namespace {

// Runs argv, returns its standard output; *status gets the exit status (-1 when it could
// not run).
std::string run(const std::vector<std::string>& argv, int* status) {
    int out[2];
    if (pipe(out) != 0) {
        if (status) *status = -1;
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Standard output is already a copy of this end, so the original can go.
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Not inside the tmux the tests may have been started from.
    std::vector<std::string> env_strings;
    // Only the exact prefix "TMUX=" is dropped; other variables, such as TMUX_PANE, pass through.
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("TMUX=", 0) != 0) env_strings.push_back(*e);
    }
    std::vector<char*> env;
    // The pointers are taken only once env_strings is complete: a push_back could move the strings
    // and leave earlier pointers dangling.
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must be closed before reading, or read() would never report end
    // of file.
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    }
    // The output was drained before the wait below, so a child that writes more than the pipe
    // holds cannot block for good.
    close(out[0]);
    // Stays -1 when the spawn failed or a signal ended the child; only a normal exit replaces it.
    int st = -1;
    if (rc == 0) {
        int w;
        if (waitpid(pid, &w, 0) == pid && WIFEXITED(w)) st = WEXITSTATUS(w);
    }
    if (status) *status = st;
    return text;
}

// Moves *i past the character it decodes, which is what carries parse_capture forward through
// text; whatever does not decode becomes U+FFFD.
uint32_t decode_one(const std::string& s, size_t* i) {
    const host::Utf8Char c =
        host::decode_utf8(reinterpret_cast<const uint8_t*>(s.data()) + *i, s.size() - *i);
    *i += c.length;
    return c.status == host::Utf8Char::ok ? c.code_point : 0xFFFD;
}

// Applies the parameters from left to right to the caller's running state, so whatever a sequence
// does not mention keeps its value. Codes not handled here, such as underline, are passed over.
void apply_sgr(const std::vector<int>& p, Colour* fg, Colour* bg, bool* bold) {
    // ESC[m without parameters is a full reset, the same as ESC[0m.
    if (p.empty()) {
        *fg = *bg = Colour{};
        *bold = false;
        return;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) { *fg = *bg = Colour{}; *bold = false; }
        else if (v == 1) *bold = true;
        else if (v == 22) *bold = false;
        else if (v >= 30 && v <= 37) *fg = {Colour::indexed, static_cast<uint32_t>(v - 30)};
        else if (v >= 90 && v <= 97) *fg = {Colour::indexed, static_cast<uint32_t>(v - 90 + 8)};
        else if (v >= 40 && v <= 47) *bg = {Colour::indexed, static_cast<uint32_t>(v - 40)};
        else if (v >= 100 && v <= 107) *bg = {Colour::indexed, static_cast<uint32_t>(v - 100 + 8)};
        else if (v == 39) *fg = Colour{};
        else if (v == 49) *bg = Colour{};
        else if (v == 38 || v == 48) {
            Colour c;
            // 38;5;196 gives indexed colour 196; i then skips two parameters so that 5 and 196 are
            // not read as codes of their own.
            if (i + 2 < p.size() && p[i + 1] == 5) {
                c = {Colour::indexed, static_cast<uint32_t>(p[i + 2])};
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                // 38;2;255;128;0 packs to 0xFF8000, red in the high byte.
                c = {Colour::rgb, static_cast<uint32_t>((p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4])};
                i += 4;
            }
            (v == 38 ? *fg : *bg) = c;
        }
    }
}

}  // namespace

std::string describe(const Colour& c) {
    char buf[32];
    switch (c.kind) {
        case Colour::standard: return "default";
        case Colour::indexed: std::snprintf(buf, sizeof buf, "colour %u", c.value); return buf;
        case Colour::rgb: std::snprintf(buf, sizeof buf, "#%06X", c.value); return buf;
    }
    return "?";
}

// Colours and bold live outside the loop and carry over from one row to the next until a sequence
// changes them.
std::vector<std::vector<PaneCell>> parse_capture(const std::string& text) {
    std::vector<std::vector<PaneCell>> rows(1);
    Colour fg, bg;
    bool bold = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            std::vector<int> params;
            int value = 0;
            bool any = false;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';' || text[j] == ':')) {
                if (text[j] == ';' || text[j] == ':') {
                    params.push_back(value);
                    value = 0;
                    any = false;
                } else {
                    value = value * 10 + (text[j] - '0');
                    any = true;
                }
                ++j;
            }
            // A number is stored at its separator, so the last one is still pending here: 1;31 has
            // pushed 1 and now adds 31. ESC[m has neither digits nor separators and leaves the
            // list empty.
            if (any || !params.empty()) params.push_back(value);
            if (j < text.size() && text[j] == 'm') apply_sgr(params, &fg, &bg, &bold);
            // Skips the final byte, also for sequences other than m, which have no effect. If the
            // text broke off inside a sequence, i ends beyond the size and the loop stops.
            i = j + 1;
        } else {
            PaneCell cell;
            cell.ch = decode_one(text, &i);
            // The brightening below changes only this cell's copy; fg keeps the plain colour, so a
            // later 22 takes effect.
            cell.fg = fg;
            // A terminal of eight colours shows the bright ones as bold.
            if (bold && fg.kind == Colour::indexed && fg.value < 8) cell.fg.value += 8;
            cell.bg = bg;
            rows.back().push_back(cell);
        }
    }
    // The newline after the last row opened one more, empty row: "A\n" gives one row, not two.
    // Empty text gives none.
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The blank is static so that the reference stays valid; a reference to a captured cell lasts only
// as long as this screen's rows.
const PaneCell& PaneScreen::at(int x, int y) const {
    static const PaneCell blank;
    if (y < 0 || y >= static_cast<int>(rows.size())) return blank;
    const auto& r = rows[static_cast<size_t>(y)];
    if (x < 0 || x >= static_cast<int>(r.size())) return blank;
    return r[static_cast<size_t>(x)];
}

std::string PaneScreen::row_utf8(int y) const {
    std::string out;
    if (y < 0 || y >= static_cast<int>(rows.size())) return out;
    for (const PaneCell& c : rows[static_cast<size_t>(y)]) host::append_utf8(out, c.ch);
    return out;
}

// Searches row by row, so text that wraps onto the next row is not found.
bool PaneScreen::has(const std::string& text) const {
    for (size_t y = 0; y < rows.size(); ++y) {
        if (row_utf8(static_cast<int>(y)).find(text) != std::string::npos) return true;
    }
    return false;
}

bool TmuxPane::available() {
    int status = -1;
    run({"tmux", "-V"}, &status);
    return status == 0;
}

TmuxPane::TmuxPane() {
    dir_ = pctest::make_temp_dir();
    socket_ = dir_ + "/tmux.socket";
    config_ = dir_ + "/tmux.conf";
    status_file_ = dir_ + "/exit_status";
    // The stream closes at the end of the constructor, so the file is complete before any tmux
    // command reads it. With the status line off, the pane gets the full height of the window.
    std::ofstream conf(config_);
    conf << "set -g default-terminal tmux-256color\n"
            "set -g status off\n"
            "set -g history-limit 0\n"
            "set -g escape-time 0\n";
}

TmuxPane::~TmuxPane() {
    if (started_) tmux({"kill-server"});
}

// The private socket keeps these commands, kill-server above all, away from any other tmux server
// of the user.
std::string TmuxPane::tmux(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", config_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, status);
}

bool TmuxPane::start(const std::vector<std::string>& argv, const std::string& workdir,
                     const std::vector<std::string>& env) {
    std::vector<std::string> args = {"new-session", "-d", "-s", "t", "-x", "100", "-y", "30",
                                     "-c", workdir, "--", "env", "-u", "TMUX"};
    args.insert(args.end(), env.begin(), env.end());
    // argv[0] becomes $0 and the rest "$@", so the arguments need no quoting. The status is
    // written to a .part file and then renamed, so ended() never sees a half-written number.
    args.insert(args.end(), {"sh", "-c", "\"$0\" \"$@\"; echo $? > " + status_file_ + ".part && mv " +
                                             status_file_ + ".part " + status_file_ + "; exec sleep 600"});
    args.insert(args.end(), argv.begin(), argv.end());
    int status = -1;
    tmux(args, &status);
    // Success means that tmux created the session, not that the program could be run; a failure of
    // that shows up in the exit status.
    started_ = status == 0;
    return started_;
}

void TmuxPane::send_keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l, "Enter" is typed as five letters instead of pressing the key.
void TmuxPane::type(const std::string& text) { tmux({"send-keys", "-t", "t", "-l", text}); }

void TmuxPane::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The path stands in single quotes in a shell command, so it must not contain one itself.
void TmuxPane::pipe_output(const std::string& path) {
    tmux({"pipe-pane", "-O", "-t", "t", "cat >> '" + path + "'"});
}

// The line end is stripped so that values compare directly, as program_pid() does with the pid.
std::string TmuxPane::format(const std::string& name) {
    std::string v = tmux({"display-message", "-t", "t", "-p", "#{" + name + "}"});
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
}

PaneScreen TmuxPane::capture() {
    PaneScreen s;
    // -e keeps the colour sequences and -N the trailing spaces, which may have a background
    // colour.
    s.rows = parse_capture(tmux({"capture-pane", "-t", "t", "-p", "-e", "-N"}));
    std::istringstream info(tmux({"display-message", "-t", "t", "-p",
                                  "#{cursor_x} #{cursor_y} #{cursor_flag} #{pane_width} #{pane_height}"}));
    int flag = 0;
    // The order must match that of the format string above.
    info >> s.cursor_x >> s.cursor_y >> flag >> s.width >> s.height;
    s.cursor_visible = flag != 0;
    return s;
}

bool TmuxPane::ended(int* status) {
    std::ifstream in(status_file_);
    int st = -1;
    // No file yet, or no number in it, counts as still running.
    if (!(in >> st)) return false;
    if (status) *status = st;
    return true;
}

int TmuxPane::program_pid() {
    std::string shell = format("pane_pid");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may vanish between the listing and the read.
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...
        size_t close = line.rfind(')');
        // The name may itself hold spaces and parentheses, hence the last one: from "42 (a) b) S
        // 7" the rest is "S 7", so the parent is 7.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == shell) return std::stoi(entry.path().filename().string());
    }
    return 0;
}

bool TmuxPane::wait_for(const std::function<bool(const PaneScreen&)>& done,
                        std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Tested before the deadline, so even a limit of zero gets one look at the pane.
        if (done(capture())) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int TmuxPane::wait_for_end(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = -1;
    while (!ended(&status)) {
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}

}  // namespace termtest
