// What the page's seam (os_page.cpp) asks of the page that runs its instances: the calls out
// of an instance to the page's script (page_host_web.cpp), or to the native stand-in for the
// page in the tests (page_host_fake.cpp).
//
// An instance is one run of one program with fresh program state. The page starts the first
// one; a program starts a child through run_child and waits in it, the machine copied into
// the child first and back from it once it has ended. A run the page has abandoned (another
// one was started) is suspended for good at its next wait or turn: wait and turn never return
// to it.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

namespace pc::os::page {

// Tells the page where this instance keeps its machine, copied out when it ends.
void machine_at(void* at, size_t size);
// Copies the machine handed down by the parent, if any, to `at`; false when there was none.
bool inherit_machine(void* at, size_t size);
// This instance's program number (1 for the first run, its parent's + 1 for a child).
int32_t program_id();
// Whether the page has a program of this name.
bool has_program(const char* name);
// Ends a wait of this instance early.
void wake();
// Hands control to the page until wake or `ms` milliseconds.
void wait(int ms);
// Gives the page one turn of its event loop.
void turn();
// Runs `name` with the arguments `argv` (argv[0] the name, nullptr after the last) in a fresh
// instance that starts from the machine at `machine`, and waits for it; the child's machine
// is copied back to `machine` once it has ended. Its exit code.
int run_child(const char* name, char* const argv[], void* machine, size_t size);
// The page's clock, in milliseconds.
double now_ms();

}  // namespace pc::os::page
