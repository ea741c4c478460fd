// A picture in the kitty graphics protocol: RGB pixels compressed with zlib, in base64, sent
// in chunks of at most 4096 bytes as the protocol asks, shown at the cursor.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Appends the commands that send `rgb` (width x height pixels, 0x00RRGGBB) as image `id` and
// show it at the cursor, replacing the image of that id, without moving the cursor and with
// no answer from the terminal. With `columns` and `rows` the terminal scales it to that many
// cells (for a terminal whose cell size is not known); 0 shows it at its size in pixels.
void encode_kitty(const uint32_t* rgb, int width, int height, int id, std::string& out,
                  int columns = 0, int rows = 0);

// The command that removes every image of `id` from the screen and the terminal's memory.
std::string kitty_delete(int id);

}  // namespace host
