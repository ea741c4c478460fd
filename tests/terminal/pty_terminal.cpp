/*
 * Runs a program on a pseudo terminal and plays the terminal for it. start() forks the child and
 * then starts a reader thread, which appends what arrives to out_ and chunks_ under mutex_; the
 * test polls copies of the output every few milliseconds. Stop, pause and end of output pass
 * between the threads as atomic flags. closed_ is set by the reader alone, so waiting for it needs
 * reading not to be paused.
 */
#include "tests/terminal/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/child_process.h"

extern char** environ;

namespace termtest {

PtyTerminal::~PtyTerminal() {
    stop_.store(true);
    // The reader uses master_, so it is joined before the descriptor is closed; otherwise it could
    // read from a closed or reused number.
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);  // hangs the session up
    if (pid_ > 0 && wait_for_end(std::chrono::milliseconds(2000)) == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool PtyTerminal::start(const std::vector<std::string>& argv, const std::string& dir,
                        const std::vector<std::string>& env, int columns, int rows,
                        int pixel_width, int pixel_height) {
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        bool dropped = false;
        // Each name ends in '=' so that TERM= does not also drop TERMINFO=.
        for (const char* name : {"TMUX=", "STY=", "KITTY_WINDOW_ID=", "TERM=", "PC_TERMINAL_GRAPHICS=", "PC_DISPLAY=",
                                 "PC_MACHINE_FD=", "PC_TRANSCRIPT_FD="}) {
            dropped = dropped || v.rfind(name, 0) == 0;
        }
        if (!dropped) envs.push_back(v);
    }
    bool term_given = false;
    for (const std::string& e : env) term_given = term_given || e.rfind("TERM=", 0) == 0;
    if (!term_given) envs.push_back("TERM=xterm-256color");
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // envs is complete by now: the pointers reach into its strings, and a later push_back could
    // move them.
    for (const std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(pixel_width);
    ws.ws_ypixel = static_cast<unsigned short>(pixel_height);
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // Between fork and exec only plain system calls run, because another thread of the parent
        // may have held a lock at the fork. _exit leaves the parent's exit handlers and buffers
        // alone.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    reader_ = std::thread([this] { read_loop(); });
    return true;
}

void PtyTerminal::read_loop() {
    char buf[4096];
    while (!stop_.load()) {
        if (paused_.load()) {
            // Unread bytes stay in the kernel, so a blocking writer has to wait once that buffer
            // is full.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) {
            closed_.store(true);  // the other side is gone and everything it wrote was read
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the append, so the offset is where this chunk begins: after reads of 100
        // and 50 bytes the offsets are 0 and 100.
        chunks_.push_back({out_.size(), Clock::now()});
        out_.append(buf, static_cast<size_t>(n));
    }
}

std::string PtyTerminal::output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
}

std::vector<PtyTerminal::Chunk> PtyTerminal::chunks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_;
}

bool PtyTerminal::wait_for(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
        // done works on a copy, outside the lock, and is tried at least once even with a limit of
        // 0.
        if (done(output())) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PtyTerminal::write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool PtyTerminal::mode(termios& out) const { return tcgetattr(master_, &out) == 0; }

void PtyTerminal::set_mode(const termios& mode) { tcsetattr(master_, TCSANOW, &mode); }

void PtyTerminal::pause_reading() { paused_.store(true); }
void PtyTerminal::resume_reading() { paused_.store(false); }

int PtyTerminal::wait_for_end(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return status_;
    const int code = pctest::wait_exit(pid_, limit);
    if (code != -1) {
        // The child is reaped and its pid may be reused: clearing it keeps the destructor from
        // killing a stranger and makes later calls return status_.
        pid_ = -1;
        status_ = code;
        // What it wrote last is read before the test looks at the output (unless a process
        // it left behind keeps the terminal open).
        wait_for_closed(std::chrono::seconds(2));
    }
    return code;
}

bool PtyTerminal::wait_for_closed(std::chrono::milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (!closed_.load()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

size_t PtyTerminal::capacity() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 0;
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode turns off output processing, so bytes are counted as written.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // Without O_NONBLOCK the write that finds the buffer full would wait forever, as nobody reads
    // the master.
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    const std::string block(1024, 'x');
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::write(slave, block.data(), block.size());
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    close(slave);
    close(master);
    return total;
}

}  // namespace termtest
