// The life of a program on a machine: start-up, the list of programs running, the end by
// dos_exit, by returning from main or by the closing of the front end.
//
// A machine named by PC_MACHINE_FD (pcrun's, or the parent program's) is mapped and joined:
// the program shows on whatever already shows that machine. Otherwise this process makes a
// machine in shared memory, opens the front end in a thread of its own, and publishes the
// descriptor in its environment so that the programs it starts join the same machine.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pc/dos.h"
#include "pc/host_link.h"
#include "pc/model/display.h"
#include "pc/model/front_end.h"
#include "pc/model/machine.h"
#include "pc/program.h"
#include "pc/session.h"

namespace pc {
namespace {

constexpr auto kQuitGrace = std::chrono::seconds(2);

Machine* join_inherited_machine(ProgramState& p) {
    const char* text = std::getenv("PC_MACHINE_FD");
    if (text == nullptr || *text == '\0') return nullptr;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    Machine* m = nullptr;
    if (*end == '\0' && fd >= 0 && fd < (1 << 20)) m = map_shared_machine(static_cast<int>(fd));
    if (m == nullptr) {
        std::fprintf(stderr, "%s: PC_MACHINE_FD=%s names no machine; starting a new one\n",
                     p.name, text);
        return nullptr;
    }
    p.machine_fd = static_cast<int>(fd);
    return m;
}

Machine* make_machine(ProgramState& p) {
    int fd = -1;
    Machine* m = create_shared_machine(&fd);
    if (m == nullptr) {
        std::fprintf(stderr, "%s: cannot make a machine to run on\n", p.name);
        std::exit(125);
    }
    // Programs started through dos_exec inherit the descriptor and find it here.
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    char text[16];
    std::snprintf(text, sizeof text, "%d", fd);
    setenv("PC_MACHINE_FD", text, 1);
    p.machine_fd = fd;
    return m;
}

void join_program_list(Machine& m, ProgramState& p) {
    MachineLock lock(m);
    p.first = m.program_depth == 0;
    for (int32_t& slot : m.program_pids) {
        if (__atomic_load_n(&slot, __ATOMIC_RELAXED) == 0) {
            __atomic_store_n(&slot, static_cast<int32_t>(getpid()), __ATOMIC_RELAXED);
            ++m.program_depth;
            return;
        }
    }
    // Eight programs deep: dos_exec refuses deeper, so this takes a race; run unlisted.
}

// The process that shows the machine ends everything when the front end was closed and the
// programs do not stop by themselves soon (a program busy without any of the calls that
// notice it). The lock may be held by a program that is stuck, so the list of processes is
// read as it stands, and the quit is waited for without it.
void watch_for_quit(Machine& m) {
    std::thread([&m] {
        while (!quit_requested(m)) wait_for_signal(m, 1000);
        std::this_thread::sleep_for(kQuitGrace);
        const pid_t self = getpid();
        for (int32_t& slot : m.program_pids) {
            const pid_t pid = __atomic_load_n(&slot, __ATOMIC_RELAXED);
            if (pid > 0 && pid != self) kill(pid, SIGKILL);
        }
        static const char message[] = "the window was closed; the program did not stop, ending it\n";
        ssize_t written = write(2, message, sizeof message - 1);
        (void)written;
        _exit(quit_exit_code(m));
    }).detach();
}

// Takes this program off the machine (lock held) and closes the front end it owns (the lock
// let go first, since the front end's thread may be waiting for it).
void leave_machine(Machine& m) {
    ProgramState& p = program_state();
    p.ended = true;
    deregister_program(m, static_cast<int>(getpid()));
    if (p.first) m.finished = 1;
    signal_change(m);
    unlock_machine(m);
    if (p.owns_front_end) {
        p.owns_front_end = false;
        close_front_end(m);
    }
}

// A program that returns from main instead of calling dos_exit still leaves the machine
// and the terminal in order.
void end_at_exit() {
    ProgramState& p = program_state();
    if (!p.started || p.ended) return;
    Machine& m = machine();
    lock_machine(m);
    leave_machine(m);
}

}  // namespace

ProgramState& program_state() {
    static ProgramState state;
    return state;
}

void deregister_program(Machine& m, int pid) {
    for (int32_t& slot : m.program_pids) {
        if (__atomic_load_n(&slot, __ATOMIC_RELAXED) == pid) {
            __atomic_store_n(&slot, 0, __ATOMIC_RELAXED);
            if (m.program_depth > 0) --m.program_depth;
            return;
        }
    }
}

void start(int argc, char** argv, const char* name) {
    ProgramState& p = program_state();
    if (p.started) return;
    p.argc = argc;
    p.argv = argv;
    p.name = name != nullptr ? name : "program";

    Machine* m = join_inherited_machine(p);
    const bool own_machine = m == nullptr;
    if (own_machine) m = make_machine(p);
    attach_machine(m);

    if (own_machine) {
        {
            MachineLock lock(*m);
            std::snprintf(m->program_name, sizeof m->program_name, "%s", p.name);
        }
        open_front_end(*m, std::getenv("PC_DISPLAY"));
        p.owns_front_end = true;
        watch_for_quit(*m);
    }
    join_program_list(*m, p);
    p.started = true;
    std::atexit(end_at_exit);
}

void end_program(Machine& m, int code, bool report_exit) {
    ProgramState& p = program_state();
    if (p.first && report_exit) link_exit(m, code);
    leave_machine(m);
    std::fflush(nullptr);
    std::exit(code);
}

void end_program_on_quit(Machine& m) { end_program(m, quit_exit_code(m), false); }

void dos_exit(uint8_t code) {
    ProgramState& p = program_state();
    if (!p.started) {
        // A test driving the platform without pc::start: nothing to tell or close.
        std::fflush(nullptr);
        std::exit(code);
    }
    Machine& m = machine();
    lock_machine(m);  // let go by end_program, which does not return
    end_program(m, code, true);
}

}  // namespace pc
