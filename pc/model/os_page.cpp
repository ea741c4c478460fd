// The operating system seam in a browser page: one thread, every program in the page.
//
// Each program run is a fresh WebAssembly instance of its own module, so every start gets
// fresh program state. The machine lives in the instance's memory; the page copies the
// parent's machine into a child before it starts and back into the parent when it has
// ended, while the parent waits inside run_program (suspended by Asyncify). Waiting, sleeping
// and a busy program's pauses hand control back to the page, which draws, takes keys and
// wakes the program again; the lock has nobody to keep out.
//
// The page side is host/web/page/page_instances.js (Module.pc* below; host/web/page_api.h).
#include "pc/model/os.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/model/machine.h"

namespace pc::os {
namespace {

alignas(64) Machine g_memory;

// How long a busy program runs before the page gets a turn.
constexpr double kTurnMs = 12;
double g_last_turn_ms = 0;
void (*g_host_turn)() = nullptr;

// Tells the page where this instance keeps its machine (copied out when it ends).
EM_JS(void, page_machine_at, (void* at, int size), {
    Module.pcMachineAt = at;
    Module.pcMachineSize = size;
});

// Copies the machine handed down by the parent, if any, to `at`; 1 when there was one.
EM_JS(int, page_inherit_machine, (void* at, int size), {
    const image = Module.pcInheritedMachine;
    if (!image || image.length !== size) return 0;
    HEAPU8.set(image, at);
    return 1;
});

EM_JS(int, page_program_id, (), { return Module.pcProgramId || 1; });

EM_JS(int, page_has_program, (const char* name), {
    return Module.pcHasProgram(UTF8ToString(name)) ? 1 : 0;
});

EM_JS(void, page_wake, (), {
    if (Module.pcWake) Module.pcWake();
});

// Waits until page_wake or `ms` milliseconds. A program the page has left (another one was
// started) stays suspended for good, here and in page_turn.
EM_ASYNC_JS(void, page_wait, (int ms), {
    if (Module.pcAbandoned) await new Promise(() => {});
    await new Promise(resolve => {
        const timer = setTimeout(done, ms);
        function done() {
            clearTimeout(timer);
            if (Module.pcWake === done) Module.pcWake = null;
            resolve();
        }
        Module.pcWake = done;
    });
});

// Gives the page one turn of its event loop (a message is handled without timer clamping).
EM_ASYNC_JS(void, page_turn, (), {
    if (Module.pcAbandoned) await new Promise(() => {});
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
});

EM_ASYNC_JS(int, page_run_program, (const char* name, const char* args, void* machine, int size), {
    return await Module.pcRunChild(UTF8ToString(name), UTF8ToString(args), machine, size);
});

double now_ms() { return emscripten_get_now(); }

void take_turn() {
    g_last_turn_ms = now_ms();
    page_turn();
}

}  // namespace

Machine* private_machine_memory() {
    std::memset(static_cast<void*>(&g_memory), 0, sizeof g_memory);
    return &g_memory;
}

Machine* shared_machine_memory(int* handle) {
    *handle = 0;
    Machine* m = private_machine_memory();
    page_machine_at(m, sizeof(Machine));
    return m;
}

Machine* map_machine_handle(int) { return nullptr; }

Machine* inherited_machine(const char* program, int* handle) {
    if (!page_inherit_machine(&g_memory, sizeof g_memory)) return nullptr;
    if (g_memory.magic != kMachineMagic || g_memory.size != sizeof(Machine)) {
        std::fprintf(stderr, "%s: the page handed down no machine; starting a new one\n", program);
        return nullptr;
    }
    *handle = 0;
    page_machine_at(&g_memory, sizeof g_memory);
    return &g_memory;
}

void hand_down_machine(int) {}

void init_lock(Machine&) {}
void lock(Machine&) {}
void unlock(Machine&) {}
bool lock_within(Machine&, int) { return true; }

void set_host_turn(void (*turn)()) { g_host_turn = turn; }

void wake(uint32_t*) { page_wake(); }

void wait(uint32_t* word, uint32_t seen, int ms) {
    if (g_host_turn != nullptr) g_host_turn();
    if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != seen) {
        let_host_run();
        return;
    }
    g_last_turn_ms = now_ms();
    page_wait(ms);
}

void let_host_run() {
    // The clock is a call out to the page: asked at every 16th pause only (a drawing pass
    // pauses every few thousand iterations, some microseconds apart).
    static unsigned pauses = 0;
    if (++pauses % 16 != 0) return;
    if (now_ms() - g_last_turn_ms >= kTurnMs) take_turn();
}

uint64_t now_ns() { return static_cast<uint64_t>(now_ms() * 1e6); }

void sleep_until_ns(uint64_t when) {
    const uint64_t now = now_ns();
    if (when <= now) return;
    g_last_turn_ms = now_ms();
    // Whole milliseconds, rounded up: the page's timers do not keep finer time.
    page_wait(static_cast<int>((when - now + 999999) / 1000000));
}

int32_t program_id() {
    static const int32_t id = page_program_id();
    return id;
}

// The programs are the page's modules, all in the page's own folder.
const char* program_folder() { return "."; }

int program_file_error(const char* file) {
    if (std::strncmp(file, "./", 2) != 0 || std::strchr(file + 2, '/') != nullptr) return ENOENT;
    return page_has_program(file + 2) ? 0 : ENOENT;
}

int run_program(const char* file, char* const argv[], int* exit_code, int32_t* child) {
    const int error = program_file_error(file);
    if (error != 0) return error;
    // The arguments after argv[0], one a line (they hold no control characters).
    static char args[1024];
    size_t n = 0;
    args[0] = '\0';
    for (int i = 1; argv[i] != nullptr; ++i) {
        n += static_cast<size_t>(std::snprintf(args + n, sizeof args - n, "%s%s", i > 1 ? "\n" : "", argv[i]));
        if (n >= sizeof args) return E2BIG;
    }
    *child = program_id() + 1;
    Machine& m = machine();
    *exit_code = page_run_program(file + 2, args, &m, sizeof(Machine));
    g_last_turn_ms = now_ms();
    return 0;
}

void kill_program(int32_t) {}

int transcript_handle() { return -1; }
int write_transcript(int, const void*, size_t) { return 0; }

void end(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

void end_now(int code) { _Exit(code); }

void at_end(void (*handler)()) { std::atexit(handler); }

void watch_for_quit(Machine&) {}

}  // namespace pc::os
