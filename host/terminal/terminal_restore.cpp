#include "host/terminal/terminal_restore.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Every signal whose default action ends the process (the real-time ones are added when
// the handlers go in: their numbers are known only at run time).
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,     SIGPWR,  SIGSYS};
constexpr int kMaxSignal = 65;

// Everything the handlers touch: plain static data, set before the handlers are installed.
int g_fd = -1;
termios g_saved;
char g_bytes[256];
std::atomic<size_t> g_bytes_length{0};
std::atomic<bool> g_armed{false};
std::atomic<bool> g_restored{false};
std::atomic<bool> g_resumed{false};
std::atomic<bool> g_resized{false};
constexpr int kMaxCompanions = 16;
std::atomic<int> g_companions[kMaxCompanions];
std::atomic<int> g_companion_count{0};
struct sigaction g_previous[kMaxSignal];  // by signal number
bool g_handled[kMaxSignal];                // the handler below went in for that signal
struct sigaction g_previous_tstp;
struct sigaction g_previous_winch;
struct sigaction g_previous_cont;
bool g_exit_hook_installed = false;
bool g_job_group = false;  // the process group is a job of a shell with job control
std::atomic<unsigned> g_continues{0};  // SIGCONTs taken, by whichever thread

static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls: write and tcsetattr.
void put_back() {
    size_t n = g_bytes_length.load();
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(g_fd, g_bytes + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    tcsetattr(g_fd, TCSADRAIN, &g_saved);
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
    int saved_errno = errno;
    if (g_armed.load() && !g_restored.exchange(true)) put_back();
    if (sig > 0 && sig < kMaxSignal) sigaction(sig, &g_previous[sig], nullptr);
    bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    // A fault raised by the processor happens again on return and reaches the previous
    // handler; any other signal is sent again, to be taken once this handler returns.
    if (!(fault && info && info->si_code > 0)) raise(sig);
    errno = saved_errno;
}

void signal_companions(int sig) {
    const int n = g_companion_count.load();
    for (int i = 0; i < n && i < kMaxCompanions; ++i) {
        const int target = g_companions[i].load();
        if (target != 0) kill(target, sig);
    }
}

// Stops this process, and in a shell's job the whole job: a script or a make that started the
// program stops with it, so the shell sees its job stopped and takes its terminal back (it
// would wait for the script for ever); fg then resumes the job as a whole.
void stop_job() {
    const unsigned continues = g_continues.load();
    if (!g_job_group || kill(0, SIGSTOP) != 0) {
        raise(SIGSTOP);
        return;
    }
    // The group's stop reaches this thread a moment later (another thread may take the
    // signal first): nothing goes on here until the job has been stopped and continued.
    const timespec moment{0, 1000000};
    while (g_continues.load() == continues) nanosleep(&moment, nullptr);
}

void on_tstp(int) {
    int saved_errno = errno;
    signal_companions(SIGSTOP);
    if (g_armed.load() && !g_restored.load()) {
        termios program_mode;
        bool have_mode = tcgetattr(g_fd, &program_mode) == 0;
        put_back();
        stop_job();
        // Running again: back to the mode the front end had; it redraws everything.
        if (have_mode) tcsetattr(g_fd, TCSADRAIN, &program_mode);
        g_resumed.store(true);
    } else {
        stop_job();
    }
    signal_companions(SIGCONT);
    errno = saved_errno;
}

void on_winch(int) { g_resized.store(true); }

// Resumed after any stop, also a SIGSTOP from outside that no handler saw: the shell may have
// put the terminal into its own mode meanwhile.
void on_cont(int) {
    g_continues.fetch_add(1);
    g_resumed.store(true);
}

void at_exit() {
    if (g_armed.load() && !g_restored.exchange(true)) put_back();
}

}  // namespace

void arm_terminal_restore(int fd, const termios& saved) {
    g_fd = fd;
    g_job_group = getpgrp() != getsid(0);
    g_saved = saved;
    g_bytes_length.store(0);
    g_restored.store(false);
    g_resumed.store(false);
    g_resized.store(false);
    g_armed.store(true);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = on_ending_signal;
    sa.sa_flags = SA_SIGINFO;
    for (int sig = 1; sig < kMaxSignal; ++sig) {
        g_handled[sig] = false;
        bool ending = sig >= SIGRTMIN && sig <= SIGRTMAX;
        for (const int listed : kEndingSignals) ending = ending || listed == sig;
        if (!ending || sigaction(sig, nullptr, &g_previous[sig]) != 0) continue;
        // An ignored signal (SIGPIPE in the runner, SIGHUP under nohup) ends nothing.
        if (!(g_previous[sig].sa_flags & SA_SIGINFO) && g_previous[sig].sa_handler == SIG_IGN) continue;
        g_handled[sig] = sigaction(sig, &sa, nullptr) == 0;
    }

    struct sigaction simple;
    std::memset(&simple, 0, sizeof simple);
    sigemptyset(&simple.sa_mask);
    simple.sa_flags = SA_RESTART;
    simple.sa_handler = on_tstp;
    sigaction(SIGTSTP, &simple, &g_previous_tstp);
    simple.sa_handler = on_winch;
    sigaction(SIGWINCH, &simple, &g_previous_winch);
    simple.sa_handler = on_cont;
    sigaction(SIGCONT, &simple, &g_previous_cont);

    if (!g_exit_hook_installed) {
        g_exit_hook_installed = true;
        std::atexit(at_exit);
    }
}

void set_terminal_restore_bytes(const std::string& bytes) {
    size_t n = bytes.size() < sizeof g_bytes ? bytes.size() : sizeof g_bytes;
    g_bytes_length.store(0);
    std::memcpy(g_bytes, bytes.data(), n);
    g_bytes_length.store(n);
}

void set_terminal_companions(const int* targets, int count) {
    if (count > kMaxCompanions) count = kMaxCompanions;
    g_companion_count.store(0);
    for (int i = 0; i < count; ++i) g_companions[i].store(targets[i]);
    g_companion_count.store(count);
}

void disarm_terminal_restore() {
    g_companion_count.store(0);
    if (!g_armed.exchange(false)) return;
    for (int sig = 1; sig < kMaxSignal; ++sig) {
        if (!g_handled[sig]) continue;
        g_handled[sig] = false;
        // A handler that already passed its signal on has put the previous one back itself.
        struct sigaction current;
        sigaction(sig, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_ending_signal) {
            sigaction(sig, &g_previous[sig], nullptr);
        }
    }
    sigaction(SIGTSTP, &g_previous_tstp, nullptr);
    sigaction(SIGWINCH, &g_previous_winch, nullptr);
    sigaction(SIGCONT, &g_previous_cont, nullptr);
}

void restore_terminal_now() {
    if (g_armed.load() && !g_restored.exchange(true)) put_back();
}

bool terminal_was_restored() { return g_restored.load(); }
bool take_terminal_resumed() { return g_resumed.exchange(false); }
bool take_terminal_resized() { return g_resized.exchange(false); }

}  // namespace host
