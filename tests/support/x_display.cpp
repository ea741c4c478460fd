/*
 * Gives a window test its own X server, runs command line tools against it and reads a window's
 * pixels back. VirtualDisplay starts the server and keeps its process until destruction, so it
 * must outlive the programs using its display name. wait_for_window polls xdotool through run_tool
 * until an id appears, and capture_window takes that id over an X connection of its own. Failures
 * come back as "" or nullopt, leaving the caller to decide whether to skip or fail.
 */
#include "tests/support/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace pctest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string find_tool(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Empty PATH entries are passed over: "/a::/b" tries /a and /b only. After the last entry
    // start becomes size + 1, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

VirtualDisplay::VirtualDisplay(const std::string& screen) {
    const std::string xvfb = find_tool("Xvfb");
    if (xvfb.empty()) return;
    // A display number of this process's own: numbers picked by the X server itself rely on
    // lock files in /tmp that other runs may have removed. Xvfb writes the number into the
    // pipe once it is ready, or ends when the number is taken.
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
        // Stays within 1000 to 40999. Process 1234 tries 9638 first, then 13737, as each attempt
        // moves on by 4099.
        const int number = 1000 + (static_cast<int>(getpid()) * 7 + attempt * 4099) % 40000;
        const std::string name = ":" + std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) continue;
        int fds[2];
        if (pipe(fds) != 0) return;
        // -noreset: the server must not start over whenever its last client leaves (a tool's
        // short connection), which would cut off a window connecting meanwhile.
        const pid_t pid = start_child({.argv = {xvfb, name, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                screen, "-nolisten", "tcp", "-noreset"}});
        // The parent's copy of the write end must go before reading, or a server that exits early
        // would never give end of file and read would block.
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0, n = 0;
        // Reads until the newline, since the number may arrive in pieces. One byte of the zeroed
        // buffer is never filled, so atoi finds a terminator.
        while (got < static_cast<ssize_t>(sizeof buf) - 1 &&
               (n = read(fds[0], buf + got, sizeof buf - 1 - static_cast<size_t>(got))) > 0) {
            got += n;
            if (std::memchr(buf, '\n', static_cast<size_t>(got))) break;
        }
        close(fds[0]);
        if (pid > 0 && got > 0 && std::atoi(buf) == number) {
            pid_ = pid;
            display_ = name;
        } else if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting reaps the child and holds the destructor until the server has really ended.
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<std::string> run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // Every call in the process shares this folder and its two file names, so calls must not
    // overlap.
    static const std::string dir = make_temp_dir();
    const pid_t pid = start_child({.argv = args, .stdout_path = dir + "/out", .stderr_path = dir + "/err",
                                   .env = env, .own_group = true});
    if (pid < 0) return std::nullopt;
    const int code = wait_exit(pid, 20s);
    if (code < 0) {
        // The negative pid signals the whole process group, which own_group gave the tool, so its
        // children end too.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    if (code != 0) return std::nullopt;
    return read_file(dir + "/out");
}

std::string wait_for_window(const std::string& xdotool, const std::vector<std::string>& env, pid_t pid,
                            const std::function<bool()>& ended) {
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until) {
        auto out = run_tool({xdotool, "search", "--onlyvisible", "--pid", std::to_string(pid)}, env);
        // With several matches, one id a line, "123\n456\n" yields "123". A failed or empty search
        // just means another try.
        if (out && !out->empty()) return out->substr(0, out->find('\n'));
        if (ended()) break;
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

std::optional<Image> capture_window(const std::string& display, const std::string& id) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return std::nullopt;
    // A window that is gone or changing must not end the test through Xlib's handler.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::optional<Image> result;
    // The id must be a number: std::stoul throws on the "" that wait_for_window returns when it
    // finds nothing.
    const Window w = static_cast<Window>(std::stoul(id));
    XWindowAttributes a{};
    // XGetImage raises an error on a window that is not viewable, so the map state is checked
    // first.
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
        XImage* xi = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                               AllPlanes, ZPixmap);
        if (xi) {
            Image img;
            img.width = a.width;
            img.height = a.height;
            img.rgb.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
            // Scales a channel of any width to 0..255. With mask 0xF800 and pixel 0x8000 the shift
            // is 11, and 16 * 255 / 31 gives 131. A zero mask returns early because
            // __builtin_ctzl(0) is undefined.
            auto channel = [](unsigned long pixel, unsigned long mask) {
                if (mask == 0) return uint8_t{0};
                const int shift = __builtin_ctzl(mask);
                return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
            };
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long p = XGetPixel(xi, x, y);
                    uint8_t* o =
                        &img.rgb[(static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3];
                    o[0] = channel(p, xi->red_mask);
                    o[1] = channel(p, xi->green_mask);
                    o[2] = channel(p, xi->blue_mask);
                }
            }
            XDestroyImage(xi);
            result = std::move(img);
        }
    }
    // Errors still on their way must arrive while the ignoring handler is set; the default one
    // would end the process.
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return result;
}

}  // namespace pctest
