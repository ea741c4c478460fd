// SDL wakes its waiting thread by sending a message to the window over a second X connection.
// Its last such message can reach the X server after the window has been destroyed, and the
// error then arrives when SDL closes that connection: Xlib's own handler would print it and
// end the process with exit code 1 just as the window is closed. This handler lets that error
// (a message sent to a window that is gone) pass and gives every other error to the handler
// before it.
#pragma once

namespace host {

// Installs the handler for the life of the process; safe to call more than once. Call it
// before SDL starts its video: SDL puts back the handler it found before it closes its
// connections, and the late error comes as it closes the second one.
void pass_errors_of_gone_windows();

}  // namespace host
