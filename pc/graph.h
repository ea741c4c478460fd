// The graphics library: a 640 x 480, 16-colour screen on the VGA's planar memory.
#pragma once

#include <cstdint>

namespace pc {

// Detects the adapter and opens its best mode (640 x 480 x 16 on the VGA), white drawing
// colour, cursor for text at (0, 0). Returns 0 on success, a negative code when no suitable
// adapter answers. The first drawing operation after a failed open writes the library's
// message that graphics is not initialised and ends the program with exit code 1.
int graph_open();
void graph_set_active_page(int page);  // only page 0 exists in this mode
void graph_set_visual_page(int page);
void graph_set_color(uint8_t color);
// A one-pixel line, both ends included, clipped at the screen's edges.
void graph_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Text in the 8 x 8 font, top-left corner at (x, y), in the drawing colour, left to right.
void graph_text(int16_t x, int16_t y, const char* text);
void graph_clear();  // the whole screen to colour 0
// Back to the text mode in use before graph_open, cleared.
void graph_close();

}  // namespace pc
