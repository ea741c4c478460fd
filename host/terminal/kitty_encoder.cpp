/*
 * Packs a picture's pixels to three bytes each, compresses them with zlib, writes the result as
 * base64 and cuts it into chunks, each framed as an escape sequence. Only the first chunk carries
 * the size and placement; the m flag tells whether more follow. An empty picture or a failed
 * compression appends nothing.
 */
#include "host/terminal/kitty_encoder.h"

#include <zlib.h>

#include <vector>

namespace host {
namespace {

// A multiple of 4, so no cut falls inside a base64 group.
constexpr size_t kChunk = 4096;  // base64 bytes a command may carry

void append_base64(std::string& out, const uint8_t* data, size_t n) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < n) {
        // One byte left gives two digits and "==", two bytes give three digits and "=": a lone
        // 0xFF becomes "/w==".
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < n) v |= uint32_t{data[i + 1]} << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

void encode_kitty(const uint32_t* rgb, int width, int height, int id, std::string& out,
                  int columns, int rows) {
    if (width <= 0 || height <= 0) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> raw(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        raw[i * 3] = static_cast<uint8_t>(rgb[i] >> 16);
        raw[i * 3 + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        raw[i * 3 + 2] = static_cast<uint8_t>(rgb[i]);
    }
    // Goes into compress2 as the room available and comes back as the length used, so the code
    // below reads packed_size and not packed.size().
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    // The fastest level: these pictures are mostly runs of a few colours.
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
        return;
    }
    std::string data;
    data.reserve((packed_size + 2) / 3 * 4);
    append_base64(data, packed.data(), packed_size);

    const std::string ids = std::to_string(id);
    for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
        // With 8192 base64 bytes the chunks start at 0 and 4096, and the second is the last since
        // 4096 + 4096 >= 8192.
        const bool last = at + kChunk >= data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,o=z,q=2,C=1,i=" + ids + ",p=1,s=" + std::to_string(width) +
                   ",v=" + std::to_string(height) + ",";
            if (columns > 0 && rows > 0) {
                out += "c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
            }
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
        if (last) break;
    }
}

std::string kitty_delete(int id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

}  // namespace host
