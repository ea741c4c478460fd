// The operating system beneath the machine: everything pc/ asks of it, in one place. No other
// file of pc/ names an operating system call or header.
//
// Three implementations, one a build: os_linux.cpp (processes that share the machine's memory,
// futex waits, fork and execv), os_page.cpp (every program in one browser page, each run in a
// fresh WebAssembly instance of its own, the machine copied into it and back when it ends;
// page_host.h is what it asks of the page) and, for the tests, the same os_page.cpp natively
// with page_host_fake.cpp standing in for the page. The file access of files_posix.cpp serves
// all three.
//
// The seam knows nothing of the machine: it hands out memory, a lock word and a word to wait
// on, and leaves their meaning to pc/model.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

namespace pc::os {

// --- memory: where the machine lives ---
// Zeroed memory of `size` bytes for a machine of this process alone (tests). nullptr when none
// can be had.
void* private_memory(size_t size);
// Zeroed memory of `size` bytes for a machine that the programs this process starts will
// share; `handle` names it to them. nullptr when none can be had.
void* shared_memory(size_t size, int* handle);
// The memory behind `handle` when it holds at least `size` bytes, else nullptr.
void* map_handle(int handle, size_t size);
// Gives back what map_handle gave.
void unmap(void* memory, size_t size);
// The memory handed down by whoever started this program (the runner, or a parent program),
// of `size` bytes: nullptr when none was handed down. `named` receives what named it
// ("PC_MACHINE_FD=7"; "" when nothing did), so that one named but unusable can be reported.
void* inherited_memory(size_t size, int* handle, const char** named);
// Programs this process starts from now on join the memory behind `handle`.
void hand_down(int handle);

// --- the lock (process-shared and robust where processes share the machine) ---
// The lock as the implementation keeps it, in the machine's memory: bytes only the
// implementation reads, as large as the largest implementation's lock (each checks that its
// own fits).
struct LockWord {
    alignas(8) unsigned char opaque[64];
};
void init_lock(LockWord& lock);
void lock(LockWord& lock);
void unlock(LockWord& lock);
// Takes the lock if that is possible within `ms` milliseconds; false, not held, when not.
bool lock_within(LockWord& lock, int ms);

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

// --- the clock: the only one of pc/ and host/ ---
uint64_t now_ns();  // monotonic, nanoseconds
void sleep_until_ns(uint64_t when);  // a time of now_ns
// A clock of a test's own: now_ns and sleep_until_ns answer from it instead of the system's
// (nullptr: the system's again), so that what the platform does by the real clock (the
// retrace, the pauses of a program that spins on key tests) is tested the same however loaded
// the machine is. Waits on a word (wait) keep their real time limit.
struct Clock {
    uint64_t (*now_ns)(void* context);
    void (*sleep_until_ns)(void* context, uint64_t when);
    void* context;
};
void use_clock(const Clock* clock);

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
// Runs `file` with `argv` (argv[0] the file, every argument kept as it is, an empty one or
// one holding a line end included) on this machine and waits for it to end. Returns 0, its
// exit code (128 + signal for one killed by a signal) in `exit_code` and its program number
// in `child`; or the errno of why it could not be started.
int run_program(const char* file, char* const argv[], int* exit_code, int32_t* child);
// Ends the program `id` at once (one that did not stop when the front end was closed).
void kill_program(int32_t id);
// Runs `watch` beside the program, for as long as the process lives (natively a thread).
// False where nothing can run beside the program (the page).
bool run_beside(void (*watch)(void*), void* context);

// --- files, for reading (the DOS layer's text files and file sizes) ---
// Opens `path` when it names a regular file: a handle (>= 0) and the file's size; else -1
// with the errno in `error`, or kNotAFile for a folder, a device, a FIFO or a socket, which
// is refused before any open so that nothing can block in the open or in a read.
constexpr int kNotAFile = -2;
int open_file(const char* path, uint64_t* size, int* error);
// Reads up to `count` bytes (a hole of a sparse file as zeros, without reading it): the
// number read, 0 at the end, or -1 with the errno in `error`.
long read_file(int handle, void* bytes, size_t count, int* error);
void close_file(int handle);
// Whether `path` names anything (a file, a folder ...), and whether it names a folder.
bool exists(const char* path);
bool is_folder(const char* path);
// Calls `each` with every name in `folder` but "." and "..", until it returns false.
// 0, or the errno of why the folder cannot be read.
int list_folder(const char* folder, bool (*each)(const char* name, void* context), void* context);
// Makes `path` the current folder; 0 or the errno.
int change_folder(const char* path);

// --- the transcript ---
// Where the runner wants every byte written to the console: a descriptor, or -1 for none.
// Natively PC_TRANSCRIPT_FD names it as "FD:DEVICE:INODE" (the descriptor and the file it is
// open on); one that does not match, is not open for writing or is a machine's memory is
// refused, and `refused` receives what named it ("PC_TRANSCRIPT_FD=..."; "" when nothing was
// refused), so that it can be reported.
int transcript_handle(const char** refused);
// Writes all of `bytes`; 0, or the errno of the failed write.
int write_transcript(int handle, const void* bytes, size_t count);

// --- the end ---
// Ends this program with `code`, running what was registered with at_end first.
[[noreturn]] void end(int code);
// Ends it at once, with nothing run (the last resort of a stuck program), after writing
// `last_words` (or nothing when nullptr) to standard error without taking any lock.
[[noreturn]] void end_now(int code, const char* last_words = nullptr);
void at_end(void (*handler)());

}  // namespace pc::os
