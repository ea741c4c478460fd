// The page's side of the native stand-in for the page (page_host_fake.cpp), for a test that
// plays the page: it starts the first instance, reads what the instances note, and abandons
// the run as the page does when another program is started.
//
// An instance is a fresh process of a program built with PC_OS pc_os_page_fake; its machine
// goes in through a memory file and comes back through a pipe when it ends, as the page copies
// it into a fresh WebAssembly instance and out again. Every instance notes on the notes
// descriptor "wait ID" at each wait it goes into and "suspended ID" when it finds its run
// abandoned, after which it never runs on.
#pragma once

#include "pc/model/model_only.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace pc::os::fake_page {

// Makes this process the page: its programs lie in `folder`; instances note on `notes_fd`
// and find their run abandoned once a byte can be read from `abandon_fd`.
void be_the_page(const char* folder, int notes_fd, int abandon_fd);

// A run of one instance.
struct Instance {
    pid_t pid = -1;
    int machine_back = -1;  // the pipe the instance's machine comes back through
};
// Starts `name` (argv[0] its name; nullptr after the last argument) as program `id` on a copy
// of `machine` (nullptr: a fresh machine) of `size` bytes. With `own_group` it leads a process
// group of its own, so that the run can be ended as a whole. pid -1 when it could not start.
Instance start(const char* name, char* const argv[], int32_t id, const void* machine, size_t size,
               bool own_group);
// Waits for the instance to end: its exit code (128 + signal when it was killed); its machine
// at the end into `back` when it came back whole (`came_back`).
int finish(Instance& instance, void* back, size_t size, bool* came_back);

}  // namespace pc::os::fake_page
