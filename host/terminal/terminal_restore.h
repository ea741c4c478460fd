// Putting the terminal back as it was found when the process ends by a signal, a crash or an
// exit that skipped the orderly close, and stopping and resuming cleanly on SIGTSTP together
// with the other processes of the machine.
#pragma once

#include <termios.h>

#include <string>

namespace host {

// Installs the handlers (every signal whose default action ends the process and that is not
// ignored, the real-time ones too; SIGTSTP, SIGCONT, SIGWINCH) and an exit hook. `saved` is the terminal mode to go back to.
// Each handler puts the terminal back and then passes the signal on to the handler that was
// there before (or the default action).
void arm_terminal_restore(int fd, const termios& saved);
// The bytes that leave the screen mode of the terminal (attributes off, cursor shown,
// alternate screen left); set once the terminal's description is known.
void set_terminal_restore_bytes(const std::string& bytes);
// The processes (pid > 0) and process groups (-pgid) that stop with this one on SIGTSTP and
// go on with it after SIGCONT: the rest of the machine shown. At most 16.
void set_terminal_companions(const int* targets, int count);
// Puts the previous handlers back; the exit hook then does nothing.
void disarm_terminal_restore();

// Puts the terminal back now, as a signal would (for a process that may be ended without its
// exit hooks); the front end draws no more.
void restore_terminal_now();

// The terminal was put back by a signal or at exit: the front end must not draw any more.
bool terminal_was_restored();
// Set when the process runs on after a stop (its own SIGTSTP, or a SIGSTOP from outside that
// left the terminal to the shell): the terminal must be set up and drawn again, once the
// process is in the foreground. Reading clears it.
bool take_terminal_resumed();
// Set by SIGWINCH. Reading clears it.
bool take_terminal_resized();

}  // namespace host
