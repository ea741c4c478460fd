// The pictures in what the front end wrote to a terminal: sixel images (DCS ... q ... ST) and
// images of the kitty graphics protocol (a=T, in chunks of base64 of zlib), decoded to RGB.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/png_image.h"

namespace termtest {

struct StreamPicture {
    size_t end = 0;  // the offset just past the picture's last byte
    std::map<std::string, std::string> keys;  // kitty: the control keys of its first chunk
    pctest::Image pixels;
};

// Every whole picture of the output, in order; one cut off at the end is left out.
std::vector<StreamPicture> sixel_pictures(const std::string& output);
std::vector<StreamPicture> kitty_pictures(const std::string& output);

}  // namespace termtest
