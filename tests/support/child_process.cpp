/*
 * Forks and execs programs for tests. The parent prepares the argument list and home folder before
 * the fork; the child then sets up its streams, folder and environment and replaces itself with
 * the program. run_child joins the pieces: it starts the child, polls for its end through
 * wait_exit, kills it when the time is up, and reads back both output files.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "tests/support/pcrun_test.h"

namespace pctest {

namespace {

struct TestHome {
    std::string path;
    TestHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pc-test-home-XXXXXX";
        // mkdtemp fills in the X's in place; when it fails, path stays empty and the destructor
        // has nothing to remove.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TestHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& test_home() {
    static const TestHome home;
    return home.path;
}

pid_t start_child(const ChildSetup& setup) {
    // Called before the fork so that the parent makes the folder and removes it at exit; made
    // first in a child, it would be a separate folder that the exec leaves behind.
    const std::string home = "HOME=" + test_home();
    std::vector<std::string> text = setup.argv;
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (setup.own_group) setpgid(0, 0);
    auto output = [](const std::string& path) {
        return path.empty() ? open("/dev/null", O_WRONLY) : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    const int in = open("/dev/null", O_RDONLY);
    const int out = output(setup.stdout_path);
    const int err = output(setup.stderr_path);
    if (in < 0 || out < 0 || err < 0 || (!setup.workdir.empty() && chdir(setup.workdir.c_str()) != 0)) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const char* v : {"PC_MACHINE_FD", "PC_TRANSCRIPT_FD", "PC_DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                          "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        unsetenv(v);
    }
    // "HOME=" alone is 5 characters, so a longer string means the folder was made. putenv keeps
    // the pointer itself, which is fine here because the string lives until execv.
    if (home.size() > 5) putenv(const_cast<char*>(home.c_str()));
    for (const std::string& v : setup.unset) unsetenv(v.c_str());
    for (const std::string& e : setup.env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
}

int wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto now = std::chrono::steady_clock::now();
    // A limit past the clock's end is no limit.
    const auto until = limit >= std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::time_point::max() - now)
                           ? std::chrono::steady_clock::time_point::max()
                           : now + limit;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // A child ended by SIGKILL (9) gives 137.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 || std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return '\0';
    // The name in parentheses may hold anything, also spaces and ')': the state follows the last.
    const size_t close = stat.rfind(')');
    // For "12 (a b) S 1" the last ')' is at index 7 and the state at 9.
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

ChildOutcome run_child(ChildSetup setup, std::chrono::milliseconds limit) {
    if (setup.stdout_path.empty() || setup.stderr_path.empty()) {
        const std::string streams = make_temp_dir();
        if (setup.stdout_path.empty()) setup.stdout_path = streams + "/out";
        if (setup.stderr_path.empty()) setup.stderr_path = streams + "/err";
    }
    ChildOutcome o;
    const pid_t pid = start_child(setup);
    if (pid < 0) return o;
    o.exit_code = wait_exit(pid, limit);
    if (o.exit_code < 0) {
        // A negative id signals the whole process group, whose id is the child's own after its
        // setpgid(0, 0).
        kill(setup.own_group ? -pid : pid, SIGKILL);
        // Collects the killed child so that it does not stay a zombie.
        wait_exit(pid, std::chrono::seconds(5));
    }
    o.out = read_file(setup.stdout_path);
    o.err = read_file(setup.stderr_path);
    return o;
}

std::string asan_options_without_leak_check() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Goes last because a later option overrides an earlier one: "a=1" becomes
    // "a=1:detect_leaks=0".
    return std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
}

}  // namespace pctest
