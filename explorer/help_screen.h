// The help screen shown in text mode before a video mode is chosen.
#pragma once

namespace kalderon {

// Ends with the prompt, without a line end: the cursor waits behind it.
void write_help_screen();

}  // namespace kalderon
