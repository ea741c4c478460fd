// PNG files through libpng.
#include "host/png_writer.h"

#include "host/output_file.h"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace host {
namespace {

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// libpng reports errors by longjmp; nothing with a destructor lives between setjmp and the
// calls that may jump.
bool write_rows(FILE* file, png_bytep* rows, int width, int height) {
    // The null handlers leave libpng its default error handling, which prints a message to
    // standard error and then jumps to the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Returns 0 at first and nonzero when a libpng call below fails. png and info got their values
    // before this point and keep them until such a jump, so both can still be freed here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(FILE* file, const uint32_t* pixels, int width, int height, std::string* error) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        set_error(error, "no picture to write");
        return false;
    }
    // Each factor is widened first, so the product is not computed in int. rows will point into
    // this buffer, so it must not be resized afterwards.
    std::vector<png_byte> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3];
        rows[static_cast<size_t>(y)] = row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Each cast keeps the low 8 bits, so the pixel's top byte is dropped: 0x00123456
            // becomes the bytes 12, 34, 56 in hex.
            row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
    }
    // The flush brings out write errors still held back by stdio's buffer, such as a full disk,
    // while they can be reported.
    if (!write_rows(file, rows.data(), width, height) || std::fflush(file) != 0) {
        set_error(error, "cannot write the PNG file");
        return false;
    }
    return true;
}

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string* error) {
    // Tested before create, so that without a picture no output is begun.
    if (pixels == nullptr || width <= 0 || height <= 0) {
        set_error(error, "no picture to write");
        return false;
    }
    OutputFile out;
    std::string why;
    if (!out.create(path, why)) {
        set_error(error, why);
        return false;
    }
    // Written through a copy of the descriptor: the file keeps its own until it is named.
    const int copy = dup(out.fd());
    FILE* file = copy < 0 ? nullptr : fdopen(copy, "wb");
    if (file == nullptr) {
        // A failed fdopen does not take over the descriptor, so it is closed here; otherwise
        // fclose does that.
        if (copy >= 0) close(copy);
        set_error(error, path + ": cannot write the PNG file");
        return false;
    }
    const bool written = write_png(file, pixels, width, height);
    // Closed whether or not the writing succeeded, so the copy is not leaked.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        set_error(error, path + ": cannot write the PNG file");
        return false;
    }
    // Reached only after both the write and the close succeeded.
    if (!out.commit(why)) {
        set_error(error, why);
        return false;
    }
    return true;
}

}  // namespace host
