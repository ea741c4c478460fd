/*
 * Reduces an RGB colour to what the terminal's depth can express and writes that as an escape
 * sequence. colour_code comes first and its result goes to append_colour with the same depth,
 * since the code is RGB at one depth and a colour number at the others. Callers can compare codes
 * and skip a sequence that would change nothing.
 */
#include "host/terminal/cell_colours.h"

#include <cstdio>

#include "host/terminal/terminal_picture.h"

namespace host {

uint32_t colour_code(Depth depth, uint32_t rgb) {
    switch (depth) {
        case Depth::direct: return rgb;
        case Depth::c256: return nearest_256(rgb);
        case Depth::ansi16: return nearest_ansi(rgb, 16);
        case Depth::ansi8: return nearest_ansi(rgb, 8);
        case Depth::mono: break;
    }
    return 0;
}

void append_colour(std::string& out, Depth depth, bool background, uint32_t code) {
    char buf[32];
    switch (depth) {
        case Depth::direct:
            std::snprintf(buf, sizeof buf, "\x1b[%d;2;%u;%u;%um", background ? 48 : 38,
                          (code >> 16) & 0xFF, (code >> 8) & 0xFF, code & 0xFF);
            break;
        case Depth::c256:
            std::snprintf(buf, sizeof buf, "\x1b[%d;5;%um", background ? 48 : 38, code);
            break;
        case Depth::ansi16:
        case Depth::ansi8:
            // Codes 0 to 7 use the bases 30 and 40, codes 8 to 15 the bright bases 90 and 100:
            // foreground 12 gives 90 + 4 = 94.
            std::snprintf(buf, sizeof buf, "\x1b[%um",
                          (code < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (code & 7));
            break;
        case Depth::mono: return;
    }
    out += buf;
}

}  // namespace host
