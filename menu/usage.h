// What `tutormenu --help` prints.
#pragma once

namespace tutormenu {

inline constexpr char kUsage[] =
    "Usage: tutormenu\n"
    "A menu of five Pascal tutorials (in Polish): Enter opens the chosen topic in lektor, and\n"
    "the menu comes back when lektor ends.\n"
    "\n"
    "Keys: Up and Down (or H and P) move the highlight, Enter opens the topic, Esc or the last\n"
    "item (Koniec) ends.\n"
    "\n"
    "Shown in a window, in the terminal or not at all: PC_DISPLAY=window, terminal or none.\n"
    "More: man tutormenu\n";

}  // namespace tutormenu
