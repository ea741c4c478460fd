// The animation: draw, show, two waits for the vertical retrace, clear, turn; until a key
// press is waiting.
#pragma once

namespace meshview {

// Returns at the start of the display's next vertical retrace (port 3DAh, bit 3).
void wait_for_retrace();

// Passes until a key press is waiting after one; the key is left unread. A coordinate that
// cannot be rounded ends the program with run-time error 207.
void run_animation();

}  // namespace meshview
