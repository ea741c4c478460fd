// How a program leaves the machine: dos_exit, the end after the front end was closed, and
// the list of programs running.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "dos.h"
#include "host_link.h"
#include "program.h"
#include "session.h"

namespace pc {

ProgramState& program_state() {
    static ProgramState state;
    return state;
}

void deregister_program(Machine& m, int pid) {
    for (int32_t& slot : m.program_pids) {
        if (slot == pid) {
            slot = 0;
            if (m.program_depth > 0) --m.program_depth;
            return;
        }
    }
}

void end_program(Machine& m, int code, bool report_exit) {
    ProgramState& p = program_state();
    if (p.first && report_exit) link_exit(m, code);
    p.ended = true;
    deregister_program(m, static_cast<int>(getpid()));
    if (p.first) m.finished = 1;
    pthread_cond_broadcast(&m.changed);
    pthread_mutex_unlock(&m.lock);
    if (p.owns_front_end && p.close_front_end) {
        p.owns_front_end = false;
        p.close_front_end(m);
    }
    std::fflush(nullptr);
    std::exit(code);
}

void end_program_on_quit(Machine& m) { end_program(m, kQuitExitCode, false); }

void dos_exit(uint8_t code) {
    ProgramState& p = program_state();
    if (!p.started) {
        // A test driving the platform without pc::start: nothing to tell or close.
        std::fflush(nullptr);
        std::exit(code);
    }
    Machine& m = machine();
    MachineLock lock(m);  // released by end_program, which does not return
    end_program(m, code, true);
}

void quit_machine(Machine& m) {
    {
        MachineLock lock(m);
        if (m.quit_requested) return;
        m.quit_requested = 1;
        pthread_cond_broadcast(&m.changed);
    }
    if (!program_state().started) return;  // pcrun ends the programs itself

    // This process is the first program. If it does not come to one of its waits or tests
    // soon, end everything without its help. The lock may be held by a program that is
    // stuck, so the list of processes is read as it stands.
    std::thread([&m] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const pid_t self = getpid();
        for (int i = 0; i < 8; ++i) {
            const pid_t pid = __atomic_load_n(&m.program_pids[i], __ATOMIC_RELAXED);
            if (pid > 0 && pid != self) kill(pid, SIGKILL);
        }
        static const char message[] = "the window was closed; the program did not stop, ending it\n";
        ssize_t written = write(2, message, sizeof message - 1);
        (void)written;
        _exit(kQuitExitCode);
    }).detach();
}

}  // namespace pc
