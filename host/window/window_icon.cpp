/*
 * Looks up the program's PNG relative to the executable's folder, decodes it with libpng's
 * simplified API and gives SDL the pixels; a failure at any step returns without a message.
 */
#include "host/window/window_icon.h"

#include <png.h>

#include <vector>

#include "pc/os/os.h"

namespace host {

namespace {

// The icon file of `program` for an executable in `folder` (where `program` lies).
std::string window_icon_path(const std::string& folder, const std::string& program) {
    return folder + "/../share/icons/hicolor/64x64/apps/" + PC_DESKTOP_ENTRY_PREFIX + program + ".png";
}

}  // namespace

void set_window_icon(SDL_Window* window, const std::string& program) {
    const char* folder = pc::os::program_folder();
    if (folder[0] == '\0') return;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, window_icon_path(folder, program).c_str())) return;
    constexpr png_uint_32 kLargest = 512;  // an icon, not a picture
    if (image.width == 0 || image.height == 0 || image.width > kLargest || image.height > kLargest) {
        // The size is checked before the pixel buffer is allocated from it; leaving between begin
        // and finish means freeing libpng's state here, which png_image_finish_read otherwise does
        // itself.
        png_image_free(&image);
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
    // The surface borrows the vector's memory, so pixels must outlive it; a row is width * 4
    // bytes, 256 for a 64-pixel icon.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width),
                                                           static_cast<int>(image.height), 32,
                                                           static_cast<int>(image.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace host
