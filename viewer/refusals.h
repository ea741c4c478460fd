// The two refusals of lektor: each writes its message and ends the program.
#pragma once

namespace lektor {

// No file name was given: white on black at the cursor, a line end, exit code 0.
[[noreturn]] void refuse_missing_name();

// The file has too many lines: a cleared screen, the message in white at the top-left
// corner, exit code 1.
[[noreturn]] void refuse_too_large();

}  // namespace lektor
