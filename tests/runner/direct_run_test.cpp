// The four programs run directly, as a user, cron or `ssh host command` starts them, without
// pcrun: where no key can ever come they end at once with 124 and say why in one line.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

struct Ended {
    int exit_code = -1;  // -1: still running when the time was up (then killed)
    std::string out, err;
};

// Runs build/bin/PROGRAM ARGS in a fresh folder holding the sample files, standard input
// /dev/null, without any graphical display, with `env` set.
Ended run_program(const std::vector<std::string>& command, const std::vector<std::string>& env,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const std::string dir = pctest::make_temp_dir();
    for (const char* f : {"torus.asc", "text01.tp"}) {
        symlink((pctest::bin_dir() + "/" + f).c_str(), (dir + "/" + f).c_str());
    }
    std::vector<std::string> argv = command;
    argv[0] = pctest::bin_dir() + "/" + argv[0];
    const pid_t pid = pctest::start_child({.argv = argv,
                                           .workdir = dir,
                                           .stdout_path = dir + "/out",
                                           .stderr_path = dir + "/err",
                                           .env = env,
                                           .unset = {"DISPLAY", "WAYLAND_DISPLAY"},
                                           .own_group = true});
    Ended e;
    e.exit_code = pctest::wait_exit(pid, limit);
    if (e.exit_code < 0) {
        kill(-pid, SIGKILL);
        pctest::wait_exit(pid, std::chrono::seconds(5));
    }
    e.out = pctest::read_file(dir + "/out");
    e.err = pctest::read_file(dir + "/err");
    return e;
}

std::string last_line(const std::string& text) {
    const size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Every program, also meshview, which only tests for a key while it turns, and tutormenu's
// lektor: without a display (asked for, or none to be had) no key can come.
TEST(NoKeyCanCome, EveryProgramEndsAtOnceWith124AndItsReason) {
    const std::vector<std::vector<std::string>> commands = {
        {"kalderon"}, {"meshview", "torus.asc"}, {"lektor", "text01.tp"}, {"tutormenu"}};
    for (const auto& command : commands) {
        for (const char* display : {"PC_DISPLAY=none", "PC_DISPLAY=auto"}) {
            SCOPED_TRACE(command[0] + " with " + display);
            const Ended e = run_program(command, {display});
            EXPECT_EQ(e.exit_code, 124) << e.err;
            EXPECT_EQ(last_line(e.err),
                      command[0] + ": waits for a key, but no display is shown and no key script runs; ending");
        }
    }
}

}  // namespace
