// What `tutormenu --help` prints, ahead of the two lines pc::start adds to every help.
#pragma once

namespace tutormenu {

inline constexpr char kUsage[] =
    "Usage: tutormenu\n"
    "A menu of five Pascal tutorials (in Polish): Enter opens the chosen topic in lektor, and\n"
    "the menu comes back when lektor ends.\n"
    "\n"
    "Keys: Up and Down (or H and P) move the highlight, Enter opens the topic, Esc or the last\n"
    "item (Koniec) ends.\n"
    "\n";

}  // namespace tutormenu
