// The operating system seam in a browser page: one thread, every program in the page.
//
// Each program run is a fresh instance of its own (page_host.h), so every start gets fresh
// program state. The machine lives in the instance's memory; the page copies the parent's
// machine into a child before it starts and back into the parent when it has ended, while
// the parent waits inside run_program. Waiting, sleeping and a busy program's pauses hand
// control back to the page, which draws, takes keys and wakes the program again; the lock has
// nobody to keep out.
//
// Plain C++ over page_host.h: the page build links page_host_web.cpp, the tests a native
// stand-in (page_host_fake.cpp) that runs this same process model.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/os/os.h"
#include "pc/os/system_clock.h"
#include "pc/os/page_host.h"

namespace pc::os {
namespace {

// The machine of this instance, as the page knows it.
void* g_machine = nullptr;
size_t g_machine_size = 0;

// How long a busy program runs before the page gets a turn.
constexpr double kTurnMs = 12;
double g_last_turn_ms = 0;
void (*g_host_turn)() = nullptr;

void take_turn() {
    g_last_turn_ms = page::now_ms();
    page::turn();
}

void* zeroed(size_t size) {
    // Aligned as the machine's video memory wants it (snapshots load it a word at a time).
    void* p = ::operator new(size, std::align_val_t{64}, std::nothrow);
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

void keep_machine(void* at, size_t size) {
    g_machine = at;
    g_machine_size = size;
    page::machine_at(at, size);
}

}  // namespace

void* private_memory(size_t size) { return zeroed(size); }

void* shared_memory(size_t size, int* handle) {
    void* m = zeroed(size);
    if (m == nullptr) return nullptr;
    *handle = 0;
    keep_machine(m, size);
    return m;
}

void* map_handle(int, size_t) { return nullptr; }

void unmap(void* memory, size_t) {
    if (memory == nullptr) return;
    if (memory == g_machine) g_machine = nullptr;
    ::operator delete(memory, std::align_val_t{64});
}

void* inherited_memory(size_t size, int* handle, const char** named) {
    *named = "";
    void* m = zeroed(size);
    if (m == nullptr) return nullptr;
    if (!page::inherit_machine(m, size)) {
        ::operator delete(m, std::align_val_t{64});
        return nullptr;
    }
    *named = "the machine the page handed down";
    *handle = 0;
    keep_machine(m, size);
    return m;
}

void hand_down(int) {}

void init_lock(LockWord&) {}
void lock(LockWord&) {}
void unlock(LockWord&) {}
bool lock_within(LockWord&, int) { return true; }

void set_host_turn(void (*turn)()) { g_host_turn = turn; }

void wake(uint32_t*) { page::wake(); }

void wait(uint32_t* word, uint32_t seen, int ms) {
    if (g_host_turn != nullptr) g_host_turn();
    if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != seen) {
        let_host_run();
        return;
    }
    g_last_turn_ms = page::now_ms();
    page::wait(ms);
}

void let_host_run() {
    // The clock is a call out to the page: asked at every 16th pause only (a drawing pass
    // pauses every few thousand iterations, some microseconds apart).
    static unsigned pauses = 0;
    if (++pauses % 16 != 0) return;
    if (page::now_ms() - g_last_turn_ms >= kTurnMs) take_turn();
}

uint64_t system_now_ns() {
    return static_cast<uint64_t>(page::now_ms() * 1e6);
}

void system_sleep_until_ns(uint64_t when) {
    const uint64_t now = system_now_ns();
    if (when <= now) return;
    g_last_turn_ms = page::now_ms();
    // Whole milliseconds, rounded up: the page's timers do not keep finer time.
    page::wait(static_cast<int>((when - now + 999999) / 1000000));
}

int32_t program_id() {
    static const int32_t id = page::program_id();
    return id;
}

// The programs are the page's modules, all in the page's own folder.
const char* program_folder() { return "."; }

int program_file_error(const char* file) {
    if (std::strncmp(file, "./", 2) != 0 || std::strchr(file + 2, '/') != nullptr) return ENOENT;
    return page::has_program(file + 2) ? 0 : ENOENT;
}

int run_program(const char* file, char* const argv[], int* exit_code, int32_t* child) {
    const int error = program_file_error(file);
    if (error != 0) return error;
    if (g_machine == nullptr) return ENOMEM;
    *child = program_id() + 1;
    *exit_code = page::run_child(file + 2, argv, g_machine, g_machine_size);
    g_last_turn_ms = page::now_ms();
    return 0;
}

void kill_program(int32_t) {}

bool run_beside(void (*)(void*), void*) { return false; }

int transcript_handle(const char** refused) {
    *refused = "";
    return -1;
}
int write_transcript(int, const void*, size_t) { return 0; }

void end(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

void end_now(int code, const char* last_words) {
    if (last_words != nullptr) std::fputs(last_words, stderr);
    std::_Exit(code);
}

void at_end(void (*handler)()) { std::atexit(handler); }

}  // namespace pc::os
