// The operating system seam on Linux: the machine in a shared memory mapping (memfd) that
// child processes inherit, a robust process-shared mutex, futex waits, fork and execv.
#include "pc/os/os.h"
#include "pc/os/system_clock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

#include "pc/os/start_process.h"

namespace pc::os {
namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(LockWord::opaque) &&
                  alignof(pthread_mutex_t) <= alignof(LockWord),
              "the mutex fits the machine's lock word");

pthread_mutex_t* mutex(LockWord& lock) { return std::launder(reinterpret_cast<pthread_mutex_t*>(lock.opaque)); }

void* map_memory(size_t size, int flags, int fd) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// A descriptor number from the environment; -1 when unset, empty or not a number.
int descriptor_from(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 1 << 20) return -1;
    return static_cast<int>(value);
}

}  // namespace

void* private_memory(size_t size) {
    // mmap rather than the heap: tests make many machines and the memory is never given
    // back, which is fine for a process's own machines but not worth a leak report.
    return map_memory(size, MAP_PRIVATE | MAP_ANONYMOUS, -1);
}

void* shared_memory(size_t size, int* handle) {
    // No close-on-exec: a child program inherits the descriptor and maps the same machine.
    const int fd = memfd_create("pc-machine", MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    // Sealed at its size: no process can shrink it under the others' mappings (they would
    // fault) or grow it.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    void* m = map_memory(size, MAP_SHARED, fd);
    if (m == nullptr) {
        close(fd);
        return nullptr;
    }
    *handle = fd;
    return m;
}

void* map_handle(int fd, size_t size) {
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
    if (st.st_size < static_cast<off_t>(size)) return nullptr;
    return map_memory(size, MAP_SHARED, fd);
}

void unmap(void* memory, size_t size) {
    if (memory != nullptr) munmap(memory, size);
}

void* inherited_memory(size_t size, int* handle, const char** named) {
    const char* text = std::getenv("PC_MACHINE_FD");
    *named = "";
    if (text == nullptr || *text == '\0') return nullptr;
    static char naming[256];
    std::snprintf(naming, sizeof naming, "PC_MACHINE_FD=%s", text);  // cut short past 255 bytes
    *named = naming;
    const int fd = descriptor_from(text);
    void* m = fd >= 0 ? map_handle(fd, size) : nullptr;
    if (m != nullptr) *handle = fd;
    return m;
}

void hand_down(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    char text[16];
    std::snprintf(text, sizeof text, "%d", fd);
    setenv("PC_MACHINE_FD", text, 1);
}

void init_lock(LockWord& lock) {
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    // A program killed while it holds the lock must not leave the machine locked for ever.
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(new (lock.opaque) pthread_mutex_t, &ma);
    pthread_mutexattr_destroy(&ma);
}

// What a locking call gave: the lock is held (also when its previous holder died: the
// machine's data is plain and stays usable), or the call timed out; anything else is fatal.
static bool lock_taken(LockWord& lock, int rc) {
    if (rc == ETIMEDOUT) return false;
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(mutex(lock));
    } else if (rc != 0) {
        std::fprintf(stderr, "pc: cannot lock the machine: %s\n", std::strerror(rc));
        std::abort();
    }
    return true;
}

void lock(LockWord& lock) { lock_taken(lock, pthread_mutex_lock(mutex(lock))); }

void unlock(LockWord& lock) { pthread_mutex_unlock(mutex(lock)); }

bool lock_within(LockWord& lock, int ms) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    return lock_taken(lock, pthread_mutex_clocklock(mutex(lock), CLOCK_MONOTONIC, &until));
}

// The futex is not a private one: the machine may be mapped by several processes.
void wake(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0); }

void wait(uint32_t* word, uint32_t seen, int ms) {
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    // Returns at once when the word differs from `seen` already.
    syscall(SYS_futex, word, FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

void set_host_turn(void (*)()) {}

void let_host_run() {}

uint64_t system_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void system_sleep_until_ns(uint64_t when) {
    timespec ts{static_cast<time_t>(when / 1000000000u), static_cast<long>(when % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

int32_t program_id() { return static_cast<int32_t>(getpid()); }

const char* program_folder() {
    static char folder[4096];
    static bool known = false;
    if (!known) {
        known = true;
        const ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
        folder[n > 0 ? n : 0] = '\0';
        char* slash = std::strrchr(folder, '/');
        if (slash == nullptr) {
            folder[0] = '\0';
        } else {
            slash[slash == folder ? 1 : 0] = '\0';  // "/prog" lies in "/"
        }
    }
    return folder;
}

int program_file_error(const char* file) {
    struct stat st;
    if (stat(file, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode) || access(file, X_OK) != 0) return kNotRunnable;
    return 0;
}

int run_program(const char* file, char* const argv[], int* exit_code, int32_t* child) {
    int error = 0;
    const pid_t pid = start_process(file, argv, false, &error);
    if (pid < 0) return error;
    *child = static_cast<int32_t>(pid);
    *exit_code = wait_for_exit(pid);
    return 0;
}

void kill_program(int32_t id) {
    if (id > 0) kill(static_cast<pid_t>(id), SIGKILL);
}

namespace {

// The runner names the transcript as "FD:DEVICE:INODE". It is taken only when that descriptor
// is open for writing on that very file, a FIFO, a regular file, a device or a socket, and is
// not a machine's memory (sealed at its size): a variable left over or made up cannot send the
// console text anywhere else.
int checked_transcript(const char* text, const char** refused) {
    *refused = "";
    if (text == nullptr || *text == '\0') return -1;
    int fd = -1;
    unsigned long long device = 0, inode = 0;
    char more = 0;
    struct stat st{};
    bool ok = std::sscanf(text, "%d:%llu:%llu%c", &fd, &device, &inode, &more) == 3 && fd >= 0 &&
              fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode &&
              (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
    const int flags = ok ? fcntl(fd, F_GETFL) : -1;
    ok = ok && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    const int seals = ok ? fcntl(fd, F_GET_SEALS) : -1;
    ok = ok && (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) == 0);
    if (ok) return fd;
    static char naming[256];
    std::snprintf(naming, sizeof naming, "PC_TRANSCRIPT_FD=%s", text);
    *refused = naming;
    return -1;
}

}  // namespace

int transcript_handle(const char** refused) {
    static const char* refusal = "";
    static const int fd = checked_transcript(std::getenv("PC_TRANSCRIPT_FD"), &refusal);
    *refused = refusal;
    return fd;
}


int write_transcript(int fd, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = write(fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

void end(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

void end_now(int code, const char* last_words) {
    if (last_words != nullptr) {
        ssize_t written = write(2, last_words, std::strlen(last_words));
        (void)written;
    }
    _exit(code);
}

void at_end(void (*handler)()) { std::atexit(handler); }

bool run_beside(void (*watch)(void*), void* context) {
    std::thread(watch, context).detach();
    return true;
}

}  // namespace pc::os
