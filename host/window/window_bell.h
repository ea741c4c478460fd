// The PC speaker's beep, played through SDL audio. Without a sound device it stays silent.
#pragma once

#include <string>

namespace host {

// The program whose name the bell's messages (PC_VERBOSE) go under.
void name_bell_messages(const std::string& program);
// Plays one short square-wave beep. The audio device is opened with the first beep; when it
// cannot be opened no beep ever sounds and nothing is reported.
void ring_bell();
// Closes the audio device (called from the thread that rang the bell).
void close_bell();

}  // namespace host
