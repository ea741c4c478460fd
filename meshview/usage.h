// What `meshview --help` prints, ahead of the two lines pc::start adds to every help.
#pragma once

namespace meshview {

inline constexpr char kUsage[] =
    "Usage: meshview [FILE.asc]\n"
    "Shows a 3D Studio ASCII mesh as a red wire frame on a 640 x 480 screen, turning it until a\n"
    "key is pressed, then the vertex and face counts the file announced. Without FILE it asks\n"
    "for the name (at most 13 characters). One object a file, no page headings, no texture.\n"
    "\n"
    "Keys: any key ends the animation.\n"
    "\n";

}  // namespace meshview
