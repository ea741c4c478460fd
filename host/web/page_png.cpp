// PNG pictures in the page: the pixels go to the page (pc.shots, by file name), which
// encodes them with the browser's own PNG encoder when they are downloaded.
#include <emscripten.h>

#include "host/png_writer.h"

namespace host {
namespace {

EM_JS(void, page_picture, (const char* name, const uint32_t* pixels, int width, int height), {
    const rgb = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
    const rgba = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < rgb.length; ++i) {
        const p = rgb[i];
        rgba[i * 4] = (p >> 16) & 255;
        rgba[i * 4 + 1] = (p >> 8) & 255;
        rgba[i * 4 + 2] = p & 255;
        rgba[i * 4 + 3] = 255;
    }
    Module.pcPicture(UTF8ToString(name), width, height, rgba);
});

}  // namespace

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error != nullptr) *error = path + ": the screen has no pixels to write";
        return false;
    }
    page_picture(path.c_str(), pixels, width, height);
    return true;
}

bool write_png(FILE*, const uint32_t*, int, int, std::string* error) {
    if (error != nullptr) *error = "the page keeps its pictures by name";
    return false;
}

}  // namespace host
