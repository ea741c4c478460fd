// What `lektor --help` prints, ahead of the two lines pc::start adds to every help.
#pragma once

namespace lektor {

inline constexpr char kUsage[] =
    "Usage: lektor FILE\n"
    "Shows a DOS text file (lines ended by CR LF, at most 778 of them) 23 lines at a time\n"
    "between a status line and a key line.\n"
    "\n"
    "Keys: Up and Down (or H and P) scroll by one line, Enter shows the information box, Esc\n"
    "ends.\n"
    "\n";

}  // namespace lektor
