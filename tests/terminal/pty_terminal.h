// A program on a pseudo terminal whose other side is the test: what the program writes is read
// by a thread of the test (which may stop reading for a while, as a terminal over a slow link
// does), and the test writes the terminal's answers and keys itself.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace termtest {

class PtyTerminal {
public:
    using Clock = std::chrono::steady_clock;
    ~PtyTerminal();
    // Runs `argv` in `dir` on a new terminal of the size given in cells and pixels, as an
    // xterm-256color (unless `env` names another TERM), with the test's environment less the
    // terminal's and the machine's variables (TMUX, STY, KITTY_WINDOW_ID, PC_DISPLAY, ...),
    // plus `env` ("NAME=value").
    bool start(const std::vector<std::string>& argv, const std::string& dir,
               const std::vector<std::string>& env, int columns = 120, int rows = 40,
               int pixel_width = 720, int pixel_height = 520);
    // Everything read so far.
    std::string output();
    // Waits until `done` holds for the output; false if it did not within `limit`.
    bool wait_for(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit);
    void write(const std::string& bytes);
    // Stops and resumes reading.
    void pause_reading();
    void resume_reading();
    // The read chunks: where each began in output() and when it was read.
    struct Chunk {
        size_t offset;
        Clock::time_point at;
    };
    std::vector<Chunk> chunks();
    Clock::time_point started() const { return started_; }
    pid_t pid() const { return pid_; }
    // The terminal's mode (as a shell sets it while it has the terminal).
    bool mode(termios& out) const;
    void set_mode(const termios& mode);
    // The exit code, -1 if it has not ended within `limit`; once it has ended, what it wrote
    // has been read.
    int wait_for_end(std::chrono::milliseconds limit);
    // Waits until everything the program and its children wrote has been read (the terminal's
    // other side is closed by all of them); false if that did not happen within `limit`.
    bool wait_for_closed(std::chrono::milliseconds limit);
    // How many bytes a terminal of this kind takes in while nobody reads it.
    static size_t capacity();

private:
    void read_loop();
    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    Clock::time_point started_{};
    std::atomic<bool> stop_{false}, paused_{false}, closed_{false};
    std::mutex mutex_;
    std::string out_;
    std::vector<Chunk> chunks_;
    std::thread reader_;
};

}  // namespace termtest
