// Switching the adapter into the applied mode, or back to the colour text mode.
#pragma once

namespace kalderon {

// The video BIOS call with the register words of the row applied last. Made before every
// drawing, also when that mode is already set, so every drawing starts on a cleared screen.
void switch_mode_on();

// Text mode 3.
void set_text_mode();

}  // namespace kalderon
