// Program start-up: find or make the machine, choose the display, join the program list.
//
// A machine named by PC_MACHINE_FD (pcrun's, or the parent program's) is mapped and joined:
// the program shows on whatever already shows that machine. Otherwise this process makes a
// machine in shared memory, opens the front end in a thread of its own, and publishes the
// descriptor in its environment so that the programs it starts join the same machine.
#include "session.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front_end.h"
#include "program.h"

namespace pc {
namespace {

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
    if (m->magic != kMachineMagic) power_on(*m);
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
        if (slot == 0) {
            slot = static_cast<int32_t>(getpid());
            ++m.program_depth;
            return;
        }
    }
    // Eight programs deep: dos_exec refuses deeper, so this takes a race; run unlisted.
}

void close_owned_front_end(Machine& m) { close_front_end(m); }

// A program that returns from main instead of calling dos_exit still leaves the machine
// and the terminal in order.
void end_at_exit() {
    ProgramState& p = program_state();
    if (!p.started || p.ended) return;
    p.ended = true;
    Machine& m = machine();
    {
        MachineLock lock(m);
        deregister_program(m, static_cast<int>(getpid()));
        if (p.first) m.finished = 1;
        pthread_cond_broadcast(&m.changed);
    }
    if (p.owns_front_end) {
        p.owns_front_end = false;
        close_front_end(m);
    }
}

}  // namespace

void start(int argc, char** argv, const char* name) {
    ProgramState& p = program_state();
    if (p.started) return;
    p.argc = argc;
    p.argv = argv;
    p.name = name != nullptr ? name : "program";
    p.close_front_end = close_owned_front_end;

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
    }
    join_program_list(*m, p);
    p.started = true;
    std::atexit(end_at_exit);
}

}  // namespace pc
