// The PC speaker's beep, played through SDL audio. Without a sound device it stays silent.
#pragma once

#include <string>

namespace host {

// Plays one short square-wave beep (PC_VERBOSE: why there is no sound is said under `program`). The audio device is opened with the first beep; when it
// cannot be opened no beep ever sounds and nothing is reported.
void ring_bell(const std::string& program);
// Closes the audio device (called from the thread that rang the bell).
void close_bell();

}  // namespace host
