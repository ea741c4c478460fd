// The page's side of page_host.h: calls out to the page's script
// (host/web/page/page_instances.js, Module.pc*; the contract in host/web/page_api.h).
#include <emscripten.h>

#include "pc/os/page_host.h"

namespace pc::os::page {
namespace {

EM_JS(void, js_machine_at, (void* at, int size), {
    Module.pcMachineAt = at;
    Module.pcMachineSize = size;
});

EM_JS(int, js_inherit_machine, (void* at, int size), {
    const image = Module.pcInheritedMachine;
    if (!image || image.length !== size) return 0;
    HEAPU8.set(image, at);
    return 1;
});

EM_JS(int, js_program_id, (), { return Module.pcProgramId || 1; });

EM_JS(int, js_has_program, (const char* name), {
    return Module.pcHasProgram(UTF8ToString(name)) ? 1 : 0;
});

EM_JS(void, js_wake, (), {
    if (Module.pcWake) Module.pcWake();
});

// A program the page has left (another one was started) stays suspended for good, here and
// in js_turn.
EM_ASYNC_JS(void, js_wait, (int ms), {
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

// One turn of the page's event loop (a message is handled without timer clamping).
EM_ASYNC_JS(void, js_turn, (), {
    if (Module.pcAbandoned) await new Promise(() => {});
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
});

// The arguments go to the page as a list: an empty one and one holding a line end are kept.
EM_ASYNC_JS(int, js_run_child, (const char* name, char* const* argv, void* machine, int size), {
    const args = [];
    for (let p = argv + 4; HEAPU32[p >> 2] !== 0; p += 4) args.push(UTF8ToString(HEAPU32[p >> 2]));
    return await Module.pcRunChild(UTF8ToString(name), args, machine, size);
});

}  // namespace

void machine_at(void* at, size_t size) { js_machine_at(at, static_cast<int>(size)); }
bool inherit_machine(void* at, size_t size) { return js_inherit_machine(at, static_cast<int>(size)) != 0; }
int32_t program_id() { return js_program_id(); }
bool has_program(const char* name) { return js_has_program(name) != 0; }
void wake() { js_wake(); }
void wait(int ms) { js_wait(ms); }
void turn() { js_turn(); }
int run_child(const char* name, char* const argv[], void* machine, size_t size) {
    return js_run_child(name, argv, machine, static_cast<int>(size));
}
double now_ms() { return emscripten_get_now(); }

}  // namespace pc::os::page
