// A program running in a detached tmux pane: keys sent by name, the screen read back with its
// colours.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace termtest {

// A colour as the pane holds it: the terminal's default, one of the 256 numbered colours, or
// an RGB value.
struct Colour {
    enum Kind { standard, indexed, rgb } kind = standard;
    uint32_t value = 0;
    bool operator==(const Colour&) const = default;
};
std::string describe(const Colour& c);

struct PaneCell {
    char32_t ch = U' ';
    Colour fg, bg;
};

struct PaneScreen {
    std::vector<std::vector<PaneCell>> rows;
    int cursor_x = 0, cursor_y = 0;  // 0-based
    int width = 0, height = 0;       // the pane's size in cells
    bool cursor_visible = false;
    const PaneCell& at(int x, int y) const;  // a blank cell outside what was captured
    std::string row_utf8(int y) const;       // the row's characters, trailing blanks kept
    bool has(const std::string& text) const; // somewhere on the screen
};

// Parses the output of capture-pane -e: UTF-8 text and SGR sequences, one line a row.
std::vector<std::vector<PaneCell>> parse_capture(const std::string& text);

class TmuxPane {
public:
    // Whether tmux can be run here.
    static bool available();

    TmuxPane();
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Starts `argv` in a 100 x 30 pane, in `workdir`, with `env` ("NAME=value") added to the
    // environment. A shell around the program notes its exit status (tmux's own record of it
    // is not always there) and keeps the pane open, unchanged, after the program.
    bool start(const std::vector<std::string>& argv, const std::string& workdir,
               const std::vector<std::string>& env);
    void send_keys(const std::vector<std::string>& names);  // tmux key names: F1, Enter, ...
    void type(const std::string& text);                      // literal text
    void resize(int columns, int rows);
    // From now on every byte the program writes to the pane is also appended to `path`.
    void pipe_output(const std::string& path);
    // A value of the pane's format (tmux's #{...}), e.g. "pane_pid".
    std::string format(const std::string& name);
    PaneScreen capture();
    // The program has ended; its exit status in *status (128 + the signal that ended it).
    bool ended(int* status);
    // The process of the program (a child of the pane's shell); 0 when not found.
    int program_pid();
    // Polls the pane until `done` holds or `limit` passes; true when it held.
    bool wait_for(const std::function<bool(const PaneScreen&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(15));
    // Waits for the program to end with an exit status; -1 when it did not in time.
    int wait_for_end(std::chrono::milliseconds limit = std::chrono::seconds(15));

private:
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr);
    std::string dir_, socket_, config_, status_file_;
    bool started_ = false;
};

}  // namespace termtest
