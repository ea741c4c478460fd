// The machine's life: power-on state, private and shared mappings, the machine of this
// process and its lock.
#include "pc/model/machine.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pc/model/clock.h"
#include "pc/model/video_modes.h"

namespace pc {
namespace {

Machine* g_machine = nullptr;

void init_shared_sync(Machine& m) {
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    // A program killed while it holds the lock must not leave the machine locked for ever.
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&m.lock, &ma);
    pthread_mutexattr_destroy(&ma);
    m.change_seq = 0;
}

void take_lock(Machine& m) {
    int rc = pthread_mutex_lock(&m.lock);
    if (rc == EOWNERDEAD) {
        // The previous holder died; the machine's data is plain and stays usable.
        pthread_mutex_consistent(&m.lock);
    } else if (rc != 0) {
        std::fprintf(stderr, "pc: cannot lock the machine: %s\n", std::strerror(rc));
        std::abort();
    }
}

Machine* map_anonymous(int flags, int fd) {
    void* p = mmap(nullptr, sizeof(Machine), PROT_READ | PROT_WRITE, flags, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<Machine*>(p);
}

}  // namespace

Machine& machine() {
    if (g_machine == nullptr) {
        std::fputs("pc: no machine attached to this process\n", stderr);
        std::abort();
    }
    return *g_machine;
}

void attach_machine(Machine* m) { g_machine = m; }

void power_on(Machine& m) {
    std::memset(static_cast<void*>(&m), 0, sizeof(Machine));
    m.magic = kMachineMagic;
    m.size = sizeof(Machine);
    init_shared_sync(m);

    m.adapter_present = 1;
    m.cpu = CpuModel::i80386_v86;
    m.bios_keyboard_flags_96 = 0x10;  // enhanced keyboard installed
    m.display = DisplayKind::none;
    m.clock_origin_ns = monotonic_ns();
    m.link = HostLink{};

    set_video_mode(m, *find_video_mode(0x0003, 0), true);
}

Machine* create_private_machine() {
    // mmap rather than the heap: tests make many machines and the memory is never given
    // back, which is fine for a process's own machines but not worth a leak report.
    Machine* m = map_anonymous(MAP_PRIVATE | MAP_ANONYMOUS, -1);
    if (m == nullptr) {
        std::perror("pc: cannot allocate a machine");
        std::abort();
    }
    power_on(*m);
    return m;
}

Machine* create_shared_machine(int* fd_out) {
    // No close-on-exec: a child program inherits the descriptor and maps the same machine.
    int fd = memfd_create("pc-machine", 0);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(sizeof(Machine))) != 0) {
        close(fd);
        return nullptr;
    }
    Machine* m = map_anonymous(MAP_SHARED, fd);
    if (m == nullptr) {
        close(fd);
        return nullptr;
    }
    power_on(*m);
    if (fd_out != nullptr) *fd_out = fd;
    return m;
}

Machine* map_shared_machine(int fd) {
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
    if (st.st_size < static_cast<off_t>(sizeof(Machine))) return nullptr;
    Machine* m = map_anonymous(MAP_SHARED, fd);
    if (m == nullptr) return nullptr;
    if (m->magic != kMachineMagic || m->size != sizeof(Machine)) {
        munmap(m, sizeof(Machine));
        return nullptr;
    }
    return m;
}

void lock_machine(Machine& m) { take_lock(m); }

bool lock_machine_within(Machine& m, int ms) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    int rc;
    while ((rc = pthread_mutex_clocklock(&m.lock, CLOCK_MONOTONIC, &until)) == EINTR) {
    }
    if (rc == ETIMEDOUT) return false;
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&m.lock);
    } else if (rc != 0) {
        std::fprintf(stderr, "pc: cannot lock the machine: %s\n", std::strerror(rc));
        std::abort();
    }
    return true;
}

void unlock_machine(Machine& m) { pthread_mutex_unlock(&m.lock); }

MachineLock::MachineLock(Machine& m) : m_(m) { take_lock(m_); }

MachineLock::~MachineLock() { pthread_mutex_unlock(&m_.lock); }

// The futex is not a private one: the machine may be mapped by several processes.
void signal_change(Machine& m) {
    __atomic_fetch_add(&m.change_seq, 1u, __ATOMIC_RELEASE);
    syscall(SYS_futex, &m.change_seq, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

void wait_for_change(Machine& m, int ms) {
    const uint32_t seen = __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE);
    pthread_mutex_unlock(&m.lock);
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    // Returns at once when a change came between the unlock and the wait (the word differs).
    syscall(SYS_futex, &m.change_seq, FUTEX_WAIT, seen, &timeout, nullptr, 0);
    take_lock(m);
}

bool wait_for_change_within(Machine& m, int ms, int lock_ms) {
    const uint32_t seen = __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE);
    pthread_mutex_unlock(&m.lock);
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    syscall(SYS_futex, &m.change_seq, FUTEX_WAIT, seen, &timeout, nullptr, 0);
    return lock_machine_within(m, lock_ms);
}

void wait_for_signal(Machine& m, int ms) {
    const uint32_t seen = __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE);
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    syscall(SYS_futex, &m.change_seq, FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

bool push_key_locked(Machine& m, uint16_t word) {
    const uint8_t next = static_cast<uint8_t>((m.key_tail + 1) % kKeyRingSize);
    if (next == m.key_head % kKeyRingSize) return false;  // full: the key is lost
    m.key_ring[m.key_tail % kKeyRingSize] = word;
    m.key_tail = next;
    signal_change(m);
    return true;
}

}  // namespace pc
