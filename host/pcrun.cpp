// pcrun: makes a machine, runs a program on it, drives it from a key script, takes
// screenshots, records the screen, and exits with the program's exit code.
//
//   pcrun [options] -- PROGRAM [ARGS...]
//
// The program runs as a child process in a process group of its own (so that ending it ends
// its children too) and maps the machine through PC_MACHINE_FD. The front end, when one is
// shown, runs in pcrun's own process. pcrun's own exit codes: 124 when it ended the program
// (timeout, or the key script ran out while the program waited for a key), 125 when it could
// not start the program or could not write a screenshot, the recording or the transcript.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/deadline_guard.h"
#include "host/pcrun_options.h"
#include "host/run_recording.h"
#include "host/screenshot.h"
#include "host/script_player.h"
#include "pc/model/clock.h"
#include "pc/model/front_end.h"
#include "pc/model/machine.h"
#include "pc/model/runner_link.h"
#include "pc/model/start_process.h"

namespace {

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

// Opened before the program starts, so a transcript that cannot be written stops pcrun at
// once. The open does not wait (a FIFO without a reader is refused); the writes then do.
int open_transcript(const host::RunOptions& o) {
    if (o.transcript.empty()) return -1;
    const int fd = open(o.transcript.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) host::fail("cannot write the transcript " + o.transcript + ": " + std::strerror(errno));
    fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

// The --record file, opened before anything starts so that a folder that cannot be written
// is reported at once and the program is not started.
int open_recording(const host::RunOptions& o) {
    if (o.record.empty()) return -1;
    const int fd = open(o.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) host::fail("cannot write the recording " + o.record + ": " + std::strerror(errno));
    fcntl(fd, F_SETFL, 0);
    return fd;
}

// A machine in shared memory set up as the options say, its descriptor in `fd`.
pc::Machine& make_machine(const host::RunOptions& o, int* fd) {
    pc::Machine* m = pc::create_shared_machine(fd);
    if (m == nullptr) host::fail(std::string("cannot make a machine: ") + std::strerror(errno));
    pc::attach_machine(m);
    pc::MachineLock lock(*m);
    pc::set_processor(*m, o.cpu);
    pc::set_enhanced_keyboard(*m, o.enhanced_keyboard);
    const std::string base = o.command[0].substr(o.command[0].rfind('/') + 1);
    pc::set_program_name(*m, base.c_str());
    return *m;
}

// What the program inherits: the machine and the transcript, nothing of an outer run.
void pass_to_program(int machine_fd, int transcript_fd) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", machine_fd);
    setenv("PC_MACHINE_FD", text, 1);
    keep_across_exec(machine_fd);
    if (transcript_fd >= 0) {
        std::snprintf(text, sizeof text, "%d", transcript_fd);
        setenv("PC_TRANSCRIPT_FD", text, 1);
        keep_across_exec(transcript_fd);
    } else {
        unsetenv("PC_TRANSCRIPT_FD");
    }
}

// False, with the reason on standard error, when a write of the program's transcript failed.
bool transcript_complete(const pc::Machine& m, const host::RunOptions& o) {
    const int error = pc::transcript_error(m);
    if (o.transcript.empty() || error == 0) return true;
    std::fprintf(stderr, "pcrun: cannot write the transcript %s: %s\n", o.transcript.c_str(),
                 std::strerror(error));
    return false;
}

pid_t start_program(pc::Machine& m, const std::string& program, const host::RunOptions& o) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < o.command.size(); ++i) argv.push_back(const_cast<char*>(o.command[i].c_str()));
    argv.push_back(nullptr);
    int exec_error = 0;
    const pid_t child = pc::start_process(program.c_str(), argv.data(), true, &exec_error);
    if (child < 0) {
        pc::close_front_end(m);
        host::fail("cannot start the program " + program + ": " + std::strerror(exec_error));
    }
    return child;
}

// The program's end, seen by a thread that waits for it and wakes the main loop.
struct ChildWatch {
    pid_t pid = 0;
    int status = 0;
    std::atomic<bool> done{false};
    std::thread waiter;

    ChildWatch(pc::Machine& m, pid_t child) : pid(child) {
        waiter = std::thread([this, &m] {
            int s = 0;
            while (waitpid(pid, &s, 0) < 0 && errno == EINTR) {
            }
            status = s;
            done = true;
            pc::signal_change(m);
        });
    }
    // The program's wait status, once the waiting thread has seen it end.
    int finish() {
        if (waiter.joinable()) waiter.join();
        return status;
    }
    ~ChildWatch() { finish(); }
};

enum class Ending { program, timeout, ran_out, quit };

struct Run {
    Ending ending = Ending::program;
    bool end_shot_taken = false;
    bool shot_failed = false;  // a screenshot or the recording asked for could not be written
};

// The picture the recording took goes into its file without the lock, so that the program
// runs on meanwhile.
void store_recording(pc::Machine& m, host::RunRecording* recording) {
    if (recording == nullptr) return;
    pc::unlock_machine(m);
    recording->store();
    pc::lock_machine(m);
}

// Answers the program's reports from the key script until the program ends, the time is up,
// the script runs out or the front end is closed; takes the recording's pictures meanwhile.
Run drive(pc::Machine& m, host::ScriptPlayer& player, const ChildWatch& watch,
          const host::RunOptions& o, double timeout, host::RunRecording* recording) {
    Run run;
    const uint64_t start = pc::monotonic_ns();
    const uint64_t deadline = timeout > 0 ? start + static_cast<uint64_t>(timeout * 1e9) : UINT64_MAX;
    pc::lock_machine(m);
    while (!watch.done) {
        if (pc::quit_requested(m)) {
            run.ending = Ending::quit;
            break;
        }
        const pc::RunnerReport report = pc::waiting_report(m);
        if (report != pc::RunnerReport::none) {
            if (recording != nullptr) recording->at_report(m, pc::monotonic_ns());
            if (report == pc::RunnerReport::exit) {
                // The end screen: --shot and the script's last shots, before the program goes.
                if (!o.shot.empty() && !host::take_screenshot(m, o.shot)) run.shot_failed = true;
                player.answer(m);
                run.end_shot_taken = true;
                store_recording(m, recording);
                continue;
            }
            if (player.answer(m) == host::ScriptPlayer::Outcome::ran_out) {
                run.ending = Ending::ran_out;
                break;
            }
            store_recording(m, recording);
            continue;
        }
        const uint64_t now = pc::monotonic_ns();
        if (now >= deadline) {
            run.ending = Ending::timeout;
            break;
        }
        // Wake at least every quarter second: the program may die holding the lock.
        int wait_ms = static_cast<int>(std::min<uint64_t>(deadline - now, 250000000ull) / 1000000 + 1);
        if (recording != nullptr) {
            recording->at_tick(m, now);
            store_recording(m, recording);
            wait_ms = std::min(wait_ms, recording->ms_until_due(pc::monotonic_ns()));
        }
        pc::wait_for_change(m, wait_ms);
    }
    // A program stuck in a report keeps the lock free, so the screen can be taken before it
    // is ended; a program ended by a timeout may hold it, and the lock is robust.
    if (run.ending == Ending::ran_out && !o.shot.empty()) {
        if (!host::take_screenshot(m, o.shot)) run.shot_failed = true;
        run.end_shot_taken = true;
    }
    pc::unlock_machine(m);
    return run;
}

int exit_code(const Run& run, int status, double timeout) {
    // A screenshot or recording asked for and not written (its reason is already on standard
    // error) is pcrun's failure, whatever the program did.
    if (run.shot_failed) return host::kCannotStart;
    switch (run.ending) {
        case Ending::timeout:
            std::fprintf(stderr, "pcrun: timeout: the program ran for %g seconds; ended it\n", timeout);
            return host::kEndedByRunner;
        case Ending::ran_out:
            std::fprintf(stderr, "pcrun: the key script ran out while the program waited for a key; ended it\n");
            return host::kEndedByRunner;
        case Ending::quit:
            return 0;
        case Ending::program:
            break;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        std::fprintf(stderr, "pcrun: the program was killed by signal %d (%s)\n", sig, strsignal(sig));
        return 128 + sig;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const host::RunOptions o = host::parse_run_options(argc, argv);
    const std::string program = find_program(o.command[0]);
    if (access(program.c_str(), F_OK) != 0) host::fail("cannot find the program " + o.command[0]);
    if (access(program.c_str(), X_OK) != 0) host::fail("cannot run the program " + program + ": not executable");

    const int transcript_fd = open_transcript(o);
    const int record_fd = open_recording(o);
    int machine_fd = -1;
    pc::Machine& m = make_machine(o, &machine_fd);
    pass_to_program(machine_fd, transcript_fd);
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
    std::unique_ptr<host::RunRecording> recording;
    if (record_fd >= 0) {
        recording = std::make_unique<host::RunRecording>(record_fd, o.record, !shown);
        pc::MachineLock lock(m);
        recording->begin(m);
    }

    const pid_t child = start_program(m, program, o);
    host::DeadlineGuard guard(child, timeout);
    ChildWatch watch(m, child);
    Run run = drive(m, player, watch, o, timeout, recording.get());
    // Whatever is left of the program's process group goes now.
    kill(-child, SIGKILL);
    const int status = watch.finish();
    guard.stand_down();
    if (guard.fired()) run.ending = Ending::timeout;
    // A transcript that lost bytes fails as a screenshot does.
    if (!transcript_complete(m, o)) run.shot_failed = true;
    if (!run.end_shot_taken && !o.shot.empty()) {
        pc::MachineLock lock(m);
        if (!host::take_screenshot(m, o.shot)) run.shot_failed = true;
    }
    if (player.shot_failed()) run.shot_failed = true;
    if (recording != nullptr) {
        pc::MachineLock lock(m);
        std::string error;
        if (!recording->finish(m, pc::monotonic_ns(), error)) {
            std::fprintf(stderr, "pcrun: cannot write the recording %s\n", error.c_str());
            run.shot_failed = true;
        }
    }
    pc::close_front_end(m);
    return exit_code(run, status, timeout);
}
