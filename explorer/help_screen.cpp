/*
 * Prints a fixed text page: a run of empty lines, a heading padded into columns, then a table of
 * ready-made lines that closes with the prompt.
 */
#include "explorer/help_screen.h"

#include "pc/console.h"

namespace kalderon {

namespace {

// Each entry brings its own line end except the last, which leaves the cursor behind the prompt.
// The heading and these 23 entries take 24 rows, so they still fit a 25-row text screen.
const char* const kHelpLines[] = {
    "\n",
    "The useful keys you can hit while this program is running are:\n",
    "\n",
    "  PageUp            Shrink the Zoom Box (Zoom in)  \n",
    "  PageDown          Expand the Zoom Box (Zoom out) \n",
    "  Cursor Keys       Move the Zoom Box Left, Right, Up, or Down (Panning)\n",
    "  Ctrl-Cursor-Keys  Pan as above, but quickly (may require an Enhanced KBD)\n",
    "  End or Enter      Redraw (full screen) the area inside the Zoom Box \n",
    "  F1,F2,F3,F4...    Select a new Video Mode and THEN Redraw\n",
    "                    (See Instructions Below for a complete Video Mode list)\n",
    "  Home              Redraw Previous screen (you can 'back out' recursively)\n",
    "  Tab               Display the Screen or Zoom-Box X and Y Coordinates\n",
    "  Insert            Restart the program (at this screen)\n",
    "  Delete or Esc     Stop the program and return to MSDOS\n",
    "\n",
    "Hitting any key while the program is drawing will stop the drawing immediately\n",
    "to perform the function.   This means you can begin Zooming and Panning (or\n",
    "anything else) as soon as you see something interesting.  If you haven't yet\n",
    "hit a key when the screen is finished, the program will beep and wait for you.\n",
    "\n",
    "Please Select your Video Mode by hitting a Function Key (F1, F2, F3, F4,...) \n",
    "    (Or hit the <ENTER> key to see a complete list of supported Video modes) \n",
    "The program will begin with the full Mandelbrot Set as a starting point. ",
};

}  // namespace

void write_help_screen() {
    pc::dos_printf("\n\n\n");
    // Empty strings padded to 22 and 16 characters make the gaps: 8 + 22 + 11 + 16 + 21 = 78
    // columns, short of the 80 at which the line would wrap.
    pc::dos_printf("%s%22s%s%16s%s\n", "kalderon", "", "Version 2.1", "", "by the pcrevival team");
    // Passed as an argument, not as the format, so a percent sign in a help line would print as it
    // stands.
    for (const char* line : kHelpLines) pc::dos_printf("%s", line);
}

}  // namespace kalderon
