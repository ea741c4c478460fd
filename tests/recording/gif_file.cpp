/*
 * Decodes recordings and screenshots into plain pictures that tests can compare. read_gif has
 * giflib load the whole file, then replays its images in order onto one canvas of indices and
 * colours and stores a copy of that canvas with each frame. A file that giflib cannot open or
 * decode is reported through ok and error, whereas read_png throws.
 */
#include "gif_file.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

namespace rectest {

int GifFile::total_delay_cs() const {
    int sum = 0;
    for (const GifFrame& f : frames) sum += f.delay_cs;
    return sum;
}

GifFile read_gif(const std::string& path) {
    GifFile out;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        out.error = GifErrorString(code);
        return out;
    }
    // The error text is taken before the close, because closing frees gif.
    if (DGifSlurp(gif) != GIF_OK) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, nullptr);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Both canvases start at zero and carry over from image to image, so a small frame changes
    // only its own rectangle and the rest keeps what was drawn before.
    std::vector<uint8_t> indices(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    std::vector<uint32_t> screen(indices.size(), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // giflib keeps the data after the application name as the next extension block, hence the
        // bound that leaves room to look one ahead. Its bytes 1, 0, 0 are the loop block's id and
        // a 16-bit count of 0, which means repeat forever.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& loops = image.ExtensionBlocks[e + 1];
                out.loops_forever = loops.ByteCount == 3 && loops.Bytes[0] == 1 && loops.Bytes[1] == 0 &&
                                    loops.Bytes[2] == 0;
            }
        }
        GifFrame f;
        f.left = image.ImageDesc.Left;
        f.top = image.ImageDesc.Top;
        f.width = image.ImageDesc.Width;
        f.height = image.ImageDesc.Height;
        GraphicsControlBlock gcb{};
        // Without a control block the three fields keep their -1.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            f.delay_cs = gcb.DelayTime;
            f.transparent = gcb.TransparentColor;
            f.disposal = gcb.DisposalMode;
        }
        // A frame's own table takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (map != nullptr) {
            for (int c = 0; c < map->ColorCount; ++c) {
                f.colours.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
            }
        }
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t v =
                    image.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
                const int sx = f.left + x, sy = f.top + y;
                // v is 0 to 255, so a transparent index of -1 matches no pixel. A skipped pixel
                // keeps the index and colour of an earlier frame.
                if (v == f.transparent || sx >= out.width || sy >= out.height) continue;
                const size_t at = static_cast<size_t>(sy) * static_cast<size_t>(out.width) + static_cast<size_t>(sx);
                indices[at] = v;
                // at() throws when the index lies beyond the table.
                const auto& c = f.colours.at(v);
                screen[at] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
            }
        f.indices = indices;
        f.screen = screen;
        f.screen_width = out.width;
        out.frames.push_back(std::move(f));
    }
    DGifCloseFile(gif, nullptr);
    out.ok = true;
    return out;
}

RgbPicture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    // The size depends on the format set above: at 3 bytes a pixel, 320 x 200 needs 192000 bytes.
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 packs the rows without gaps, which the indexing by i * 3 below relies on.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path);
    }
    RgbPicture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        p.pixels[i] = (uint32_t{bytes[i * 3]} << 16) | (uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    }
    return p;
}

}  // namespace rectest
