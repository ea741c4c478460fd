// What `kalderon --help` prints, ahead of the two lines pc::start adds to every help.
#pragma once

namespace kalderon {

// Adjacent literals join into one string, so each line carries its own \n. Some numbers repeat
// constants kept elsewhere and must change with them: thirty modes is kModeRows less the end row
// (31 - 1), and 100 views is kHistorySize.
inline constexpr char kUsage[] =
    "Usage: kalderon [XMIN XMAX YMIN YMAX]\n"
    "An interactive explorer of the Mandelbrot set: a help screen, thirty video modes, a zoom box\n"
    "to steer and size over the picture, a history of 100 views. The four numbers give the\n"
    "starting view (x from -2.0 to 1.0, y from -1.5 to 1.5).\n"
    "\n"
    "Keys: F1-F10, Shift-F1-F10, Ctrl-F1-F10 choose mode 0-29 and draw; Enter on the help\n"
    "screen pages through the modes. Over a picture: Enter or End draws the area inside the\n"
    "zoom box, PageUp and PageDown shrink and expand it, the arrows (with Ctrl: faster) move it,\n"
    "Home goes back to the previous view, Tab shows the boundaries, Insert restarts; any key\n"
    "stops a drawing. Esc, Delete or Ctrl-Break quits.\n"
    "\n";

}  // namespace kalderon
