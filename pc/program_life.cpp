// The life of a program on a machine: start-up, the list of programs running, the end by
// dos_exit, by returning from main or by the closing of the front end.
//
// A machine named by PC_MACHINE_FD (pcrun's, or the parent program's) is mapped and joined:
// the program shows on whatever already shows that machine. Otherwise this process makes a
// machine in shared memory, opens the front end in a thread of its own, and publishes the
// descriptor in its environment so that the programs it starts join the same machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/dos.h"
#include "pc/model/display.h"
#include "pc/model/front_end.h"
#include "pc/model/machine.h"
#include "pc/os/os.h"
#include "pc/program.h"
#include "pc/runner_reports.h"
#include "pc/session.h"

namespace pc {
namespace {

Machine* make_machine(ProgramState& p) {
    int handle = -1;
    Machine* m = create_shared_machine(&handle);
    if (m == nullptr) {
        std::fprintf(stderr, "%s: cannot make a machine to run on\n", p.name);
        os::end(125);
    }
    // Programs started through dos_exec join the same machine.
    os::hand_down(handle);
    p.machine_fd = handle;
    return m;
}

void join_program_list(Machine& m, ProgramState& p) {
    MachineLock lock(m);
    p.first = m.program_depth == 0;
    for (int32_t& slot : m.program_pids) {
        if (__atomic_load_n(&slot, __ATOMIC_RELAXED) == 0) {
            __atomic_store_n(&slot, os::program_id(), __ATOMIC_RELAXED);
            ++m.program_depth;
            return;
        }
    }
    // kMaxProgramProcesses deep: dos_exec refuses deeper, so this takes a race; run unlisted.
}

// Takes this program off the machine (lock held) and closes the front end it owns (the lock
// let go first, since the front end's thread may be waiting for it).
void leave_machine(Machine& m) {
    ProgramState& p = program_state();
    p.ended = true;
    deregister_program(m, os::program_id());
    signal_change(m);
    unlock_machine(m);
    if (p.owns_front_end) {
        p.owns_front_end = false;
        close_front_end(m);
    }
}

// The process that shows the machine ends everything when the front end was closed and the
// programs do not stop by themselves soon (a program busy without any of the calls that
// notice it), with the exit code the quit asked for. The lock may be held by a program that
// is stuck, so the list of processes is read as it stands, and the quit is waited for without
// it. Where nothing runs beside the program (the page), closing it ends everything.
constexpr uint64_t kQuitGraceNs = 2'000'000'000;

void watch_for_quit(void* context) {
    Machine& m = *static_cast<Machine*>(context);
    while (!quit_requested(m)) wait_for_signal(m, 1000);
    os::sleep_until_ns(os::now_ns() + kQuitGraceNs);
    const int32_t self = os::program_id();
    for (int32_t& slot : m.program_pids) {
        const int32_t id = __atomic_load_n(&slot, __ATOMIC_RELAXED);
        if (id != self) os::kill_program(id);
    }
    os::end_now(quit_exit_code(m), "the machine was ended; the program did not stop, ending it\n");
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

void start(int argc, char** argv, const char* name, const char* usage) {
    ProgramState& p = program_state();
    if (p.started) return;
    if (usage != nullptr && argc == 2 && argv[1] != nullptr) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(usage, stdout);
            std::printf("Shown in a window, in the terminal or not at all: PC_DISPLAY=window, terminal or none.\n"
                        "More: man %s\n",
                        name != nullptr ? name : "program");
            os::end(0);
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s (pcrevival) %s\n", name, PC_VERSION);
            os::end(0);
        }
    }
    p.argc = argc;
    p.argv = argv;
    p.name = name != nullptr ? name : "program";

    int handle = -1;
    Machine* m = inherited_machine(p.name, &handle);
    if (m != nullptr) p.machine_fd = handle;
    const bool own_machine = m == nullptr;
    if (own_machine) m = make_machine(p);
    attach_machine(m);

    if (own_machine) {
        {
            MachineLock lock(*m);
            set_program_name(*m, p.name);
        }
        open_front_end(*m, std::getenv("PC_DISPLAY"));
        p.owns_front_end = true;
        os::run_beside(watch_for_quit, m);
    } else {
        DisplayKind shown;
        {
            MachineLock lock(*m);
            shown = m->display;
        }
        join_front_end(*m, shown);
    }
    join_program_list(*m, p);
    p.started = true;
    os::at_end(end_at_exit);
}

void end_program(Machine& m, int code, bool tell_runner) {
    ProgramState& p = program_state();
    if (p.first && tell_runner) report_exit(m);
    if (p.owns_front_end) m.end_exit_code = static_cast<uint8_t>(code);
    leave_machine(m);
    os::end(code);
}

void end_program_on_quit(Machine& m) { end_program(m, quit_exit_code(m), false); }

void dos_exit(uint8_t code) {
    ProgramState& p = program_state();
    if (!p.started) {
        // A test driving the platform without pc::start: nothing to tell or close.
        os::end(code);
    }
    Machine& m = machine();
    lock_machine(m);  // let go by end_program, which does not return
    end_program(m, code, true);
}

}  // namespace pc
