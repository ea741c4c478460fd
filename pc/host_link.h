// The program side of a machine's host: reports of the moments a key script acts on.
//
// When a key script drives the machine (HostLink::scripted), a program reports each time it
// waits for a key with the buffer empty, and at the key-waiting tests and retrace starts the
// host asked to hear of (poll_countdown, frame_countdown, every_frame); it then waits until
// the host has answered (put a key in, taken a screenshot, or ended the program). Without a
// script these calls only wait for keys or count.
//
// All but link_transcript are called with the machine's lock held.
#pragma once

#include <cstddef>

#include "pc/model/machine.h"

namespace pc {

enum class LinkRequest : uint8_t {
    none = 0,
    key_wait = 1,  // a program waits for a key and the buffer is empty
    poll = 2,      // poll_countdown reached 0 at a key-waiting test
    frame = 3,     // a retrace start: frame_countdown reached 0, or any with every_frame
    exit = 4,      // the first program is ending; request_value is its exit code
};

// Waits until something changed that may have put a key in the buffer. The caller checks
// the buffer again afterwards.
void link_wait_for_key(Machine& m);
// One "is a key waiting?" test was answered by the BIOS.
void link_key_test(Machine& m);
// A program reading port 3DAh saw a vertical retrace begin.
void link_retrace_start(Machine& m);
// The first program is about to exit with `code` (the host takes its last screenshot).
void link_exit(Machine& m, int code);

// Every byte that reaches the console or the DOS standard output, in order, as written to
// the screen (after the line-end translation of the standard output). Called without the
// lock; appends to the machine's transcript when the host asked for one. A write that fails
// ends the transcript and leaves its errno in the machine's link.transcript_error.
void link_transcript(const void* bytes, size_t count);

}  // namespace pc
