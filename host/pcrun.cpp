// pcrun: makes a machine, runs a program on it, drives it from a key script, takes
// screenshots, and exits with the program's exit code.
//
//   pcrun [options] -- PROGRAM [ARGS...]
//
// The program runs as a child process in a process group of its own (so that ending it ends
// its children too) and maps the machine through PC_MACHINE_FD. The front end, when one is
// shown, runs in pcrun's own process. pcrun's own exit codes: 124 when it ended the program
// (timeout, or the key script ran out while the program waited for a key), 125 when it could
// not start the program.
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/key_script.h"
#include "host/screenshot.h"
#include "host/script_player.h"
#include "pc/model/front_end.h"
#include "pc/host_link.h"
#include "pc/model/machine.h"
#include "pc/model/start_process.h"

namespace {

constexpr int kEndedByRunner = 124;
constexpr int kCannotStart = 125;

const char kUsage[] =
    "usage: pcrun [options] -- PROGRAM [ARGS...]\n"
    "  --display auto|window|terminal|none    front end (default auto)\n"
    "  --keys SCRIPT, --keys-file FILE         key script\n"
    "  --shot FILE                             screenshot (.json .pgm .png) when the program ends\n"
    "  --transcript FILE                       every byte the program writes to the console\n"
    "  --cpu 8086|80186|80286|80386|80386-v86  the processor the probe finds (default 80386-v86)\n"
    "  --keyboard enhanced|standard            keyboard type (default enhanced)\n"
    "  --timeout SECONDS                       end the program after this long\n"
    "                                          (default none; 60 with --display none)\n";

struct Options {
    std::string display = "auto";
    std::vector<host::ScriptStep> steps;
    std::string shot;
    std::string transcript;
    pc::CpuModel cpu = pc::CpuModel::i80386_v86;
    bool enhanced_keyboard = true;
    double timeout = -1;  // seconds; < 0: the default of the display
    std::vector<std::string> command;  // PROGRAM ARGS...
};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "pcrun: %s\n", text.c_str());
    std::exit(kCannotStart);
}

bool read_whole_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

void add_script(Options& o, const std::string& text, const std::string& where) {
    std::string error;
    if (!host::parse_key_script(text, o.steps, error)) fail(where + error);
}

void set_option(Options& o, const std::string& name, const std::string& value) {
    if (name == "--display") {
        if (value != "auto" && value != "window" && value != "terminal" && value != "none") {
            fail("--display takes auto, window, terminal or none, not \"" + value + "\"");
        }
        o.display = value;
    } else if (name == "--keys") {
        add_script(o, value, "");
    } else if (name == "--keys-file") {
        std::string text;
        if (!read_whole_file(value, text)) fail("cannot read the key script " + value + ": " + std::strerror(errno));
        add_script(o, text, value + ": ");
    } else if (name == "--shot") {
        if (!host::is_screenshot_name(value)) fail("--shot " + value + ": the file must end in .json, .pgm or .png");
        o.shot = value;
    } else if (name == "--transcript") {
        o.transcript = value;
    } else if (name == "--cpu") {
        if (value == "8086") o.cpu = pc::CpuModel::i8086;
        else if (value == "80186") o.cpu = pc::CpuModel::i80186;
        else if (value == "80286") o.cpu = pc::CpuModel::i80286;
        else if (value == "80386") o.cpu = pc::CpuModel::i80386;
        else if (value == "80386-v86") o.cpu = pc::CpuModel::i80386_v86;
        else fail("--cpu takes 8086, 80186, 80286, 80386 or 80386-v86, not \"" + value + "\"");
    } else if (name == "--keyboard") {
        if (value == "enhanced") o.enhanced_keyboard = true;
        else if (value == "standard") o.enhanced_keyboard = false;
        else fail("--keyboard takes enhanced or standard, not \"" + value + "\"");
    } else if (name == "--timeout") {
        char* end = nullptr;
        errno = 0;
        const double t = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || errno != 0 || !(t >= 0) || t > 1e7) {
            fail("--timeout takes a number of seconds, not \"" + value + "\"");
        }
        o.timeout = t;
    } else {
        fail("unknown option " + name + "\n" + kUsage);
    }
}

Options parse_options(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;  // the program
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            set_option(o, arg.substr(0, eq), arg.substr(eq + 1));
            continue;
        }
        if (i + 1 >= argc) fail(arg + " needs a value\n" + kUsage);
        set_option(o, arg, argv[++i]);
    }
    for (; i < argc; ++i) o.command.emplace_back(argv[i]);
    if (o.command.empty()) fail(std::string("no program to run\n") + kUsage);
    return o;
}

// PROGRAM as a file: a path as given; a bare name is looked for beside pcrun (the build's
// programs), then in the current folder.
std::string find_program(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        std::string beside = self;
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return "./" + name;
}

void keep_across_exec(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

uint64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

// The program's end, seen by a thread that waits for it and wakes the main loop.
struct ChildWatch {
    pid_t pid = 0;
    int status = 0;
    std::atomic<bool> done{false};
};

enum class Ending { program, timeout, ran_out, quit };

}  // namespace

int main(int argc, char** argv) {
    Options o = parse_options(argc, argv);
    const std::string program = find_program(o.command[0]);
    if (access(program.c_str(), F_OK) != 0) fail("cannot find the program " + o.command[0]);
    if (access(program.c_str(), X_OK) != 0) fail("cannot run the program " + program + ": not executable");

    int transcript_fd = -1;
    if (!o.transcript.empty()) {
        transcript_fd = open(o.transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (transcript_fd < 0) fail("cannot write the transcript " + o.transcript + ": " + std::strerror(errno));
    }

    int machine_fd = -1;
    pc::Machine* mp = pc::create_shared_machine(&machine_fd);
    if (mp == nullptr) fail(std::string("cannot make a machine: ") + std::strerror(errno));
    pc::Machine& m = *mp;
    pc::attach_machine(mp);
    {
        pc::MachineLock lock(m);
        m.cpu = o.cpu;
        if (o.enhanced_keyboard) m.bios_keyboard_flags_96 |= 0x10;
        else m.bios_keyboard_flags_96 &= static_cast<uint8_t>(~0x10);
        const std::string base = o.command[0].substr(o.command[0].rfind('/') + 1);
        std::snprintf(m.program_name, sizeof m.program_name, "%s", base.c_str());
    }

    // What the program inherits: the machine and the transcript, nothing of an outer run.
    char text[16];
    std::snprintf(text, sizeof text, "%d", machine_fd);
    setenv("PC_MACHINE_FD", text, 1);
    if (transcript_fd >= 0) {
        std::snprintf(text, sizeof text, "%d", transcript_fd);
        setenv("PC_TRANSCRIPT_FD", text, 1);
    } else {
        unsetenv("PC_TRANSCRIPT_FD");
    }

    // A transcript or output pipe closed by the reader must not end pcrun before its report.
    signal(SIGPIPE, SIG_IGN);

    const pc::DisplayKind display = pc::open_front_end(m, o.display.c_str());
    const bool shown = display != pc::DisplayKind::none;
    host::ScriptPlayer player(o.steps, shown);
    {
        pc::MachineLock lock(m);
        // Without a display nobody can type: the script, even an empty one, is the keyboard.
        if (!shown || !o.steps.empty()) player.begin(m);
    }
    const double timeout = o.timeout >= 0 ? o.timeout : (shown ? 0 : 60);

    std::vector<char*> child_argv;
    child_argv.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < o.command.size(); ++i) child_argv.push_back(const_cast<char*>(o.command[i].c_str()));
    child_argv.push_back(nullptr);

    keep_across_exec(machine_fd);
    if (transcript_fd >= 0) keep_across_exec(transcript_fd);
    int exec_error = 0;
    const pid_t child = pc::start_process(program.c_str(), child_argv.data(), true, &exec_error);
    if (child < 0) {
        pc::close_front_end(m);
        fail("cannot start the program " + program + ": " + std::strerror(exec_error));
    }

    ChildWatch watch;
    watch.pid = child;
    std::thread waiter([&m, &watch] {
        int status = 0;
        while (waitpid(watch.pid, &status, 0) < 0 && errno == EINTR) {
        }
        watch.status = status;
        watch.done = true;
        pc::signal_change(m);
    });

    const uint64_t start = now_ns();
    const uint64_t deadline = timeout > 0 ? start + static_cast<uint64_t>(timeout * 1e9) : UINT64_MAX;
    Ending ending = Ending::program;
    bool end_shot_taken = false;
    pc::lock_machine(m);
    while (!watch.done) {
        if (m.quit_requested) {
            ending = Ending::quit;
            break;
        }
        if (m.link.request_seq != m.link.answer_seq) {
            const bool exiting = m.link.request == static_cast<uint8_t>(pc::LinkRequest::exit);
            if (exiting) {
                // The end screen: --shot and the script's last shots, before the program goes.
                if (!o.shot.empty()) host::take_screenshot(m, o.shot);
                player.answer(m);
                end_shot_taken = true;
                continue;
            }
            if (player.answer(m) == host::ScriptPlayer::Outcome::ran_out) {
                ending = Ending::ran_out;
                break;
            }
            continue;
        }
        const uint64_t now = now_ns();
        if (now >= deadline) {
            ending = Ending::timeout;
            break;
        }
        // Wake at least every quarter second: the program may die holding the lock.
        pc::wait_for_change(m, static_cast<int>(std::min<uint64_t>(deadline - now, 250000000ull) / 1000000 + 1));
    }
    // A program stuck in a report keeps the lock free, so the screen can be taken before it
    // is ended; a program ended by a timeout may hold it, and the lock is robust.
    if (ending == Ending::ran_out && !o.shot.empty()) {
        host::take_screenshot(m, o.shot);
        end_shot_taken = true;
    }
    pc::unlock_machine(m);

    // Whatever is left of the program's process group goes now.
    kill(-child, SIGKILL);
    waiter.join();

    if (!end_shot_taken && !o.shot.empty()) {
        pc::MachineLock lock(m);
        host::take_screenshot(m, o.shot);
    }
    pc::close_front_end(m);

    switch (ending) {
        case Ending::timeout:
            std::fprintf(stderr, "pcrun: timeout: the program ran for %g seconds; ended it\n", timeout);
            return kEndedByRunner;
        case Ending::ran_out:
            std::fprintf(stderr, "pcrun: the key script ran out while the program waited for a key; ended it\n");
            return kEndedByRunner;
        case Ending::quit:
            return 0;
        case Ending::program:
            break;
    }
    if (WIFEXITED(watch.status)) return WEXITSTATUS(watch.status);
    if (WIFSIGNALED(watch.status)) {
        const int sig = WTERMSIG(watch.status);
        std::fprintf(stderr, "pcrun: the program was killed by signal %d (%s)\n", sig, strsignal(sig));
        return 128 + sig;
    }
    return 1;
}
