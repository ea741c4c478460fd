// A virtual X server of a test's own (Xvfb), the X tools run against it, and the pixels of
// its windows read back from the server.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_image.h"

namespace pctest {

// The full path of a program on PATH, or "".
std::string find_tool(const char* name);

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"); display() is "" when it
    // did not start.
    explicit VirtualDisplay(const std::string& screen);
    ~VirtualDisplay();  // ends the server, which then removes its lock file and socket from /tmp
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& display() const { return display_; }  // ":N"

private:
    std::string display_;
    pid_t pid_ = -1;
};

// Runs a tool (an X client such as xdotool) to its end with `env` added to its environment;
// its standard output, or nullopt when it failed or ran for longer than 20 s.
std::optional<std::string> run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env);

// The first visible window of process `pid` as xdotool finds it on the display that `env`
// names, waiting up to 20 s for it; "" when none came or `ended()` says the process is gone.
std::string wait_for_window(const std::string& xdotool, const std::vector<std::string>& env, pid_t pid,
                            const std::function<bool()>& ended);

// The pixels of window `id` (a decimal X window id) as the X server holds them; nullopt when
// the window is gone or not shown.
std::optional<Image> capture_window(const std::string& display, const std::string& id);

}  // namespace pctest
