#include "tests/terminal/xterm_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/pcrun_test.h"

namespace termtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string find_tool(const char* name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& cwd, int out_fd) {
    std::vector<std::string> text = args;
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out_fd >= 0 ? out_fd : null, 1);
    dup2(null, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (const char* v : {"PC_MACHINE_FD", "PC_TRANSCRIPT_FD", "PC_DISPLAY", "TMUX", "COLORTERM"}) unsetenv(v);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
}

int wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto until = Clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 || Clock::now() >= until) return -1;
        std::this_thread::sleep_for(20ms);
    }
}

// Runs a tool to its end and returns its output; nullopt when it failed.
std::optional<std::string> run_tool(const std::vector<std::string>& args, const std::string& display,
                                    const std::string& dir) {
    const std::string out_path = dir + "/tool.out";
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = spawn(args, {"DISPLAY=" + display}, "", out);
    close(out);
    int code = wait_exit(pid, 20s);
    if (code < 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    if (code != 0) return std::nullopt;
    return pctest::read_file(out_path);
}

}  // namespace

bool XtermDisplay::available() {
    return !find_tool("Xvfb").empty() && !find_tool("xterm").empty() && !find_tool("xdotool").empty();
}

XtermDisplay::XtermDisplay() {
    dir_ = pctest::make_temp_dir();
    const std::string xvfb = find_tool("Xvfb");
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
        const int number = 1000 + (static_cast<int>(getpid()) * 13 + attempt * 4099 + 17) % 40000;
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) continue;
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = spawn({xvfb, ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]),
                                 "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"},
                                {}, "", -1);
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0, n = 0;
        while (got < 31 && (n = read(fds[0], buf + got, static_cast<size_t>(31 - got))) > 0) {
            got += n;
            if (std::memchr(buf, '\n', static_cast<size_t>(got))) break;
        }
        close(fds[0]);
        if (got > 0 && std::atoi(buf) == number) {
            xvfb_ = pid;
            display_ = ":" + std::to_string(number);
        } else {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

XtermDisplay::~XtermDisplay() {
    if (xterm_ > 0) {
        kill(-xterm_, SIGKILL);
        waitpid(xterm_, nullptr, 0);
    }
    // Ended gently, the X server removes its lock file and socket from /tmp.
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
    }
}

bool XtermDisplay::start(const std::vector<std::string>& argv, const std::string& workdir,
                         int columns, int rows) {
    if (display_.empty()) return false;
    std::vector<std::string> args = {find_tool("xterm"), "-ti", "vt340", "-geometry",
                                     std::to_string(columns) + "x" + std::to_string(rows),
                                     "-fn", "fixed", "-bg", "black", "-fg", "gray", "-xrm", "XTerm*numColorRegisters: 256",
                                     "-xrm", "XTerm*maxGraphicSize: 2000x2000", "-e"};
    args.insert(args.end(), argv.begin(), argv.end());
    const char* asan = std::getenv("ASAN_OPTIONS");
    xterm_ = spawn(args, {"DISPLAY=" + display_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                          std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0"},
                   workdir, -1);
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until) {
        auto out = run_tool({find_tool("xdotool"), "search", "--onlyvisible", "--pid", std::to_string(xterm_)},
                            display_, dir_);
        if (out && !out->empty()) {
            window_ = out->substr(0, out->find('\n'));
            return true;
        }
        if (ended()) return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

bool XtermDisplay::keys(const std::vector<std::string>& names) {
    const std::string xdotool = find_tool("xdotool");
    if (!run_tool({xdotool, "windowfocus", "--sync", window_}, display_, dir_)) return false;
    // Without --window: XTEST events, which xterm takes (it ignores sent events).
    std::vector<std::string> args = {xdotool, "key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    return run_tool(args, display_, dir_).has_value();
}

std::optional<Image> XtermDisplay::capture() {
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) return std::nullopt;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::optional<Image> result;
    Window w = static_cast<Window>(std::stoul(window_));
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
        XImage* xi = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                               AllPlanes, ZPixmap);
        if (xi) {
            Image img;
            img.width = a.width;
            img.height = a.height;
            img.rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
            auto channel = [](unsigned long pixel, unsigned long mask) {
                if (mask == 0) return uint8_t{0};
                int shift = __builtin_ctzl(mask);
                return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
            };
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    unsigned long p = XGetPixel(xi, x, y);
                    uint8_t* o = &img.rgb[(static_cast<size_t>(y) * a.width + x) * 3];
                    o[0] = channel(p, xi->red_mask);
                    o[1] = channel(p, xi->green_mask);
                    o[2] = channel(p, xi->blue_mask);
                }
            }
            XDestroyImage(xi);
            result = std::move(img);
        }
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return result;
}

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
