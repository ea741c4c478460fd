// The operating system beneath the machine: everything pc/ asks of it, in one place.
//
// Two implementations: os_linux.cpp (processes that share the machine's memory, futex waits,
// fork and execv) and os_page.cpp (every program in one browser page, each run in a fresh
// WebAssembly instance of its own, the machine copied into it and back when it ends). The
// build takes one of them.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

namespace pc {

struct Machine;

namespace os {

// --- memory: where the machine lives ---
// Zeroed memory for a machine of this process alone (tests).
Machine* private_machine_memory();
// Zeroed memory for a machine that the programs this process starts will share; `handle`
// names it to them (a descriptor they inherit). nullptr when none can be had.
Machine* shared_machine_memory(int* handle);
// The memory behind `handle` when it holds a machine of this build (magic and size checked),
// else nullptr.
Machine* map_machine_handle(int handle);
// The machine handed down by whoever started this program (the runner, or a parent program):
// nullptr when there is none. One that is named but cannot be used is reported on standard
// error with `program`'s name and treated as none.
Machine* inherited_machine(const char* program, int* handle);
// Programs this process starts from now on join the machine behind `handle`.
void hand_down_machine(int handle);

// --- the lock (process-shared and robust where processes share the machine) ---
void init_lock(Machine& m);
void lock(Machine& m);
void unlock(Machine& m);
// Takes the lock if that is possible within `ms` milliseconds; false, not held, when not.
bool lock_within(Machine& m, int ms);

// --- waiting and waking, on a word of the machine ---
// Wakes every party, in any process, that waits on `word`.
void wake(uint32_t* word);
// Sleeps until `word` no longer holds `seen`, a wake, or `ms` milliseconds have passed.
void wait(uint32_t* word, uint32_t seen, int ms);
// Where the host shares the program's thread (the page), `turn` lets it act on what the
// program reported (a key script's answers); it is called before every wait. Natively the
// host runs beside the program and this does nothing.
void set_host_turn(void (*turn)());
// A program busy without waiting (a drawing pass asking whether a key is waiting) lets the
// host show its pictures and take keys; free where the host runs beside the program.
void let_host_run();

// --- the clock ---
uint64_t now_ns();  // monotonic, nanoseconds
void sleep_until_ns(uint64_t when);  // a time of now_ns

// --- programs ---
// This program's number on the machine (the process id natively).
int32_t program_id();
// The folder of this program's own executable, where the programs it starts by a bare name
// are looked for ("" when it cannot be told). The page answers ".", where its programs are.
const char* program_folder();
// Whether `file` can be run: 0; the errno of why it cannot be found (ENOENT, ENOTDIR ...);
// kNotRunnable when it is there but is a folder or may not be run. `file` is the path as
// dos_exec resolved it (program_folder() and the name: "/usr/bin/lektor", "./lektor").
constexpr int kNotRunnable = -1;
int program_file_error(const char* file);
// Runs `file` with `argv` (argv[0] the file) on this machine and waits for it to end.
// Returns 0, its exit code (128 + signal for one killed by a signal) in `exit_code` and its
// program number in `child`; or the errno of why it could not be started.
int run_program(const char* file, char* const argv[], int* exit_code, int32_t* child);
// Ends the program `id` at once (one that did not stop when the front end was closed).
void kill_program(int32_t id);

// --- the transcript ---
// Where the runner wants every byte written to the console: a descriptor, or -1 for none.
// Natively PC_TRANSCRIPT_FD names it as "FD:DEVICE:INODE" (the descriptor and the file it is
// open on); one that does not match, is not open for writing or is a machine's memory is
// refused with a line on standard error.
int transcript_handle();
// Writes all of `bytes`; 0, or the errno of the failed write.
int write_transcript(int handle, const void* bytes, size_t count);

// --- the end ---
// Ends this program with `code`, running what was registered with at_end first.
[[noreturn]] void end(int code);
// Ends it at once, with nothing run (the last resort of a stuck program).
[[noreturn]] void end_now(int code);
void at_end(void (*handler)());
// Starts the watch that ends every program on the machine the hard way, with the exit code
// the quit asked for (quit_exit_code), when the front end was closed and they do not stop by
// themselves (natively a thread; the page has none: closing it ends everything).
void watch_for_quit(Machine& m);

}  // namespace os
}  // namespace pc
