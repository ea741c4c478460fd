// pcrun's handlers of the ending signals.
#include "host/run_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

// Notes the first ending signal in an atomic and wakes the machine's waiters, leaving the real
// work of ending to code outside the handler. catch_ending_signals stores the machine pointer
// before it installs on_signal, so the handler finds it set. caught_signal then gives the number,
// which end_by_signal takes to end the process with the default action.
constexpr int kOutsideSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                   SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT,
                                   SIGIO};

pc::Machine* g_machine = nullptr;
std::atomic<int> g_caught{0};
// An atomic built on a lock could deadlock when the signal interrupts the thread that holds it.
static_assert(std::atomic<int>::is_always_lock_free);

void on_signal(int sig) {
    const int saved_errno = errno;
    int none = 0;
    // Swaps only from 0, so SIGTERM after SIGINT leaves SIGINT noted.
    g_caught.compare_exchange_strong(none, sig);
    if (g_machine != nullptr) pc::signal_change(*g_machine);  // an atomic and a futex wake
    errno = saved_errno;
}

}  // namespace

void catch_ending_signals(pc::Machine& m) {
    g_machine = &m;
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_signal;
    sa.sa_flags = SA_RESTART;
    for (int sig = 1; sig < 65; ++sig) {
        bool outside = sig >= SIGRTMIN && sig <= SIGRTMAX;
        for (const int listed : kOutsideSignals) outside = outside || listed == sig;
        struct sigaction before;
        if (!outside || sigaction(sig, nullptr, &before) != 0) continue;
        // Ignored when pcrun started (nohup): stays ignored.
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
}

int caught_signal() { return g_caught.load(); }

void end_by_signal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // While blocked, the raised signal would only stay pending.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace host
