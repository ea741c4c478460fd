// pcrun: makes a machine, runs a program on it, drives it from a key script, takes
// screenshots, records the screen, and exits with the program's exit code.
//
//   pcrun [options] -- PROGRAM [ARGS...]
//
// The program runs as a child process in a process group of its own (so that ending it ends
// its children too) and maps the machine through PC_MACHINE_FD. The front end, when one is
// shown, runs in pcrun's own process. pcrun's own exit codes: 124 when it ended the program
// (timeout, or the key script ran out while the program waited for a key), 125 when it could
// not start the program or could not write a screenshot, the recording or the transcript, 130
// for the terminal's way out (Ctrl-C three times). Ended by a signal from outside, it finishes
// the run in order and then ends by that signal.
#include <fcntl.h>
#include <limits.h>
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/deadline_guard.h"
#include "host/output_file.h"
#include "host/pcrun_options.h"
#include "host/run_recording.h"
#include "host/run_signals.h"
#include "host/screenshot.h"
#include "host/script_player.h"
#include "pc/os/clock.h"
#include "pc/model/front_end.h"
#include "pc/model/machine.h"
#include "pc/model/quoted_text.h"
#include "pc/model/runner_link.h"
#include "pc/os/start_process.h"

namespace {

using pc::quoted_text;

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

// The transcript: a new file named at the end (see output_file.h), or a stream written as the
// bytes come: a FIFO or a device named directly, or pcrun's own standard output or error
// named through a link (/dev/stdout, /dev/fd/2), which is followed instead of replaced.
// Opened before the program starts, so a transcript that cannot be written stops pcrun at
// once. The open does not wait (a FIFO without a reader is refused); the writes then do.
struct Transcript {
    host::OutputFile file;
    int stream = -1;
    int fd() const { return stream >= 0 ? stream : file.fd(); }
};

// pcrun's standard output or error (1 or 2) when `path` is a link that leads to it, else -1.
int own_output_linked(const std::string& path) {
    struct stat link{}, target{}, own{};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || stat(path.c_str(), &target) != 0) return -1;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (fstat(fd, &own) == 0 && own.st_dev == target.st_dev && own.st_ino == target.st_ino) return fd;
    }
    return -1;
}

void open_transcript(const host::RunOptions& o, Transcript& t) {
    if (o.transcript.empty()) return;
    // The descriptor itself, not the link opened again: a pipe or socket of another user
    // cannot be opened through /proc, and its flags and position stay as they are.
    if (const int own = own_output_linked(o.transcript); own >= 0) {
        t.stream = fcntl(own, F_DUPFD_CLOEXEC, 3);
        if (t.stream < 0) host::fail("cannot write the transcript " + quoted_text(o.transcript) + ": " + std::strerror(errno));
        return;
    }
    struct stat st{};
    if (lstat(o.transcript.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        t.stream = open(o.transcript.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (t.stream < 0) host::fail("cannot write the transcript " + quoted_text(o.transcript) + ": " + std::strerror(errno));
        fcntl(t.stream, F_SETFL, O_APPEND);
        return;
    }
    std::string error;
    if (!t.file.create(o.transcript, error)) host::fail("cannot write the transcript " + quoted_text(error));
    fcntl(t.file.fd(), F_SETFL, O_APPEND);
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
    struct stat st{};
    if (transcript_fd >= 0 && fstat(transcript_fd, &st) == 0) {
        // The descriptor and the file it is open on: the program takes no other (see os.h).
        char name[80];
        std::snprintf(name, sizeof name, "%d:%llu:%llu", transcript_fd,
                      static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
        setenv("PC_TRANSCRIPT_FD", name, 1);
        keep_across_exec(transcript_fd);
    } else {
        unsetenv("PC_TRANSCRIPT_FD");
    }
}

// False, with the reason on standard error, when a write of the program's transcript failed.
bool transcript_complete(const pc::Machine& m, const host::RunOptions& o) {
    const int error = pc::transcript_error(m);
    if (o.transcript.empty() || error == 0) return true;
    std::fprintf(stderr, "pcrun: cannot write the transcript %s: %s\n", quoted_text(o.transcript).c_str(),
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
        host::fail("cannot start the program " + quoted_text(program) + ": " + std::strerror(exec_error));
    }
    return child;
}

// A program asked to stop by itself (SIGTSTP sent to it alone) stops the whole machine, as
// Ctrl-Z does: pcrun stops too where a shell can resume it (with the terminal front end its
// handler stops every process of the machine and puts the terminal back), and once resumed it
// lets the program go on. A SIGSTOP is someone's own business: the machine shows on.
void program_stopped(pid_t child, int sig) {
    if (sig != SIGTSTP) return;
    if (getpgrp() != getsid(0)) raise(SIGTSTP);
    kill(-child, SIGCONT);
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
            for (;;) {
                const pid_t r = waitpid(pid, &s, WUNTRACED);
                if (r < 0 && errno == EINTR) continue;
                if (r > 0 && WIFSTOPPED(s)) {
                    program_stopped(pid, WSTOPSIG(s));
                    continue;
                }
                break;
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

// Takes the machine's lock again. A program stopped or stuck while it holds it is ended (its
// process group killed, which frees the robust lock) once the run has to end anyway: the
// front end was closed or a signal came.
void relock(pc::Machine& m, pid_t child) {
    while (!pc::lock_machine_within(m, 250)) {
        if (pc::quit_requested(m) || host::caught_signal() != 0) kill(-child, SIGKILL);
    }
}

enum class Ending { program, timeout, ran_out, quit, signal };

struct Run {
    Ending ending = Ending::program;
    bool end_shot_taken = false;
    bool shot_failed = false;  // a screenshot or the recording asked for could not be written
    bool recording_written = false;
};

// The picture the recording took goes into its file without the lock, so that the program
// runs on meanwhile.
void store_recording(pc::Machine& m, host::RunRecording* recording, pid_t child) {
    if (recording == nullptr) return;
    pc::unlock_machine(m);
    recording->store();
    relock(m, child);
}

// Answers the program's reports from the key script until the program ends, the time is up,
// the script runs out or the front end is closed; takes the recording's pictures meanwhile.
Run drive(pc::Machine& m, host::ScriptPlayer& player, const ChildWatch& watch,
          const host::RunOptions& o, double timeout, host::RunRecording* recording) {
    Run run;
    const uint64_t start = pc::os::now_ns();
    const uint64_t deadline = timeout > 0 ? start + static_cast<uint64_t>(timeout * 1e9) : UINT64_MAX;
    relock(m, watch.pid);
    while (!watch.done) {
        if (host::caught_signal() != 0) {
            run.ending = Ending::signal;
            break;
        }
        if (pc::quit_requested(m)) {
            run.ending = Ending::quit;
            break;
        }
        const pc::RunnerReport report = pc::waiting_report(m);
        if (report != pc::RunnerReport::none) {
            if (recording != nullptr) recording->at_report(m, pc::os::now_ns());
            if (report == pc::RunnerReport::exit) {
                // The end screen: --shot and the script's last shots, before the program goes.
                if (!o.shot.empty() && !host::take_screenshot(m, o.shot)) run.shot_failed = true;
                player.answer(m);
                run.end_shot_taken = true;
                store_recording(m, recording, watch.pid);
                continue;
            }
            if (player.answer(m) == host::ScriptPlayer::Outcome::ran_out) {
                run.ending = Ending::ran_out;
                break;
            }
            store_recording(m, recording, watch.pid);
            continue;
        }
        const uint64_t now = pc::os::now_ns();
        if (now >= deadline) {
            run.ending = Ending::timeout;
            break;
        }
        // Wake at least every quarter second: the program may die holding the lock.
        int wait_ms = static_cast<int>(std::min<uint64_t>(deadline - now, 250000000ull) / 1000000 + 1);
        if (recording != nullptr) {
            recording->at_tick(m, now);
            store_recording(m, recording, watch.pid);
            wait_ms = std::min(wait_ms, recording->ms_until_due(pc::os::now_ns()));
        }
        if (!pc::wait_for_change_within(m, wait_ms, 250)) relock(m, watch.pid);
    }
    // A machine ended by Ctrl-C three times or a closed window whose program was killed
    // meanwhile (it was stopped or stuck holding the lock) ended by that quit, not by itself.
    if (run.ending == Ending::program && pc::quit_requested(m)) run.ending = Ending::quit;
    // A program stuck in a report keeps the lock free, so the screen can be taken before it
    // is ended; a program ended by a timeout may hold it, and the lock is robust.
    if (run.ending == Ending::ran_out && !o.shot.empty()) {
        if (!host::take_screenshot(m, o.shot)) run.shot_failed = true;
        run.end_shot_taken = true;
    }
    pc::unlock_machine(m);
    return run;
}

// What an end that pcrun forced still wrote, said after the reason of the end.
void say_written(const Run& run, const host::RunOptions& o) {
    if (run.ending == Ending::program) return;
    if (!o.shot.empty() && run.end_shot_taken && !run.shot_failed) {
        std::fprintf(stderr, "pcrun: the screenshot %s was written\n", quoted_text(o.shot).c_str());
    }
    if (!o.record.empty() && run.recording_written) {
        std::fprintf(stderr, "pcrun: the recording %s was written\n", quoted_text(o.record).c_str());
    }
}

int exit_code(const pc::Machine& m, const Run& run, int status, double timeout) {
    switch (run.ending) {
        case Ending::timeout:
            std::fprintf(stderr, "pcrun: timeout: the program ran for %g seconds; ended it\n", timeout);
            break;
        case Ending::ran_out:
            std::fprintf(stderr, "pcrun: the key script ran out while the program waited for a key; ended it\n");
            break;
        case Ending::signal: {
            const int sig = host::caught_signal();
            std::fprintf(stderr, "pcrun: ended by signal %d (%s); ended the program\n", sig, strsignal(sig));
            break;
        }
        case Ending::quit:
        case Ending::program:
            break;
    }
    // A screenshot or recording asked for and not written (its reason is already on standard
    // error) is pcrun's failure, whatever the program did.
    if (run.shot_failed) return host::kCannotStart;
    switch (run.ending) {
        case Ending::timeout:
        case Ending::ran_out:
            return host::kEndedByRunner;
        case Ending::quit:
            return pc::quit_exit_code(m);  // 0 for a closed window, 130 for Ctrl-C three times
        case Ending::signal:
            return 128 + host::caught_signal();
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
    if (access(program.c_str(), F_OK) != 0) host::fail("cannot find the program " + quoted_text(o.command[0]));
    struct stat st{};
    if (stat(program.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        host::fail("cannot run the program " + quoted_text(program) + ": a folder, not a program");
    }
    if (access(program.c_str(), X_OK) != 0) host::fail("cannot run the program " + quoted_text(program) + ": not executable");
    // Before anything is written: a file-size limit then gives EFBIG, not the end of pcrun.
    signal(SIGXFSZ, SIG_IGN);

    Transcript transcript;
    open_transcript(o, transcript);
    host::OutputFile record_file;
    std::string error;
    if (!o.record.empty() && !record_file.create(o.record, error)) host::fail("cannot write the recording " + quoted_text(error));
    int machine_fd = -1;
    pc::Machine& m = make_machine(o, &machine_fd);
    pass_to_program(machine_fd, transcript.fd());
    // Before the front end: its terminal handlers pass these signals on to pcrun's.
    host::catch_ending_signals(m);

    const pc::DisplayKind display = pc::open_front_end(m, o.display.c_str(), host::kCannotStart);
    const bool shown = display != pc::DisplayKind::none;
    host::ScriptPlayer player(o.steps, shown);
    {
        pc::MachineLock lock(m);
        // Without a display nobody can type: the script, even an empty one, is the keyboard.
        if (!shown || !o.steps.empty()) player.begin(m);
    }
    const double timeout = o.timeout >= 0 ? o.timeout : (shown ? 0 : 60);
    std::unique_ptr<host::RunRecording> recording;
    if (record_file.fd() >= 0) {
        // The recording closes its own descriptor; the file keeps this one until it is named.
        const int record_fd = fcntl(record_file.fd(), F_DUPFD_CLOEXEC, 0);
        if (record_fd < 0) {
            pc::close_front_end(m);
            host::fail("cannot write the recording " + quoted_text(o.record) + ": " + std::strerror(errno));
        }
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
    if (guard.fired() && run.ending != Ending::signal) run.ending = Ending::timeout;
    // A transcript that lost bytes fails as a screenshot does, and an older file stays.
    if (!transcript_complete(m, o)) {
        run.shot_failed = true;
        transcript.file.discard();
    } else if (transcript.file.fd() >= 0 && !transcript.file.commit(error)) {
        std::fprintf(stderr, "pcrun: cannot write the transcript %s\n", quoted_text(error).c_str());
        run.shot_failed = true;
    }
    if (!run.end_shot_taken && !o.shot.empty()) {
        pc::MachineLock lock(m);
        if (!host::take_screenshot(m, o.shot)) run.shot_failed = true;
        run.end_shot_taken = true;
    }
    if (player.shot_failed()) run.shot_failed = true;
    if (recording != nullptr) {
        pc::MachineLock lock(m);
        if (!recording->finish(m, pc::os::now_ns(), error) || !record_file.commit(error)) {
            std::fprintf(stderr, "pcrun: cannot write the recording %s\n", quoted_text(error).c_str());
            run.shot_failed = true;
        } else {
            run.recording_written = true;
        }
    }
    pc::close_front_end(m);
    const int code = exit_code(m, run, status, timeout);
    say_written(run, o);
    if (run.ending == Ending::signal) host::end_by_signal(host::caught_signal());
    return code;
}
