/*
 * Reads a PNG file into packed RGB through libpng's simplified interface, giving nullopt when the
 * header or the pixels cannot be read.
 */
#include "tests/terminal/png_image.h"

#include <png.h>

namespace termtest {

std::optional<Image> read_png_file(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    // The row stride of 0 passed below means rows without padding, which is the layout Image::at
    // relies on.
    img.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return img;
}

}  // namespace termtest
