// One pixel of a planar mode in video memory: the leftmost pixel of each byte in bit 7, bit n
// of the colour in plane n. Set by the BIOS's pixels and the graphics library, read by the
// BIOS and by snapshots.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

#include "pc/model/machine.h"

namespace pc {

// Pixel (x, y), inside a screen of `bytes_per_row` bytes a row. With `xor_in` the colour's
// bits flip the pixel's instead of replacing them. Stored as the pixel paths store (lock rule).
inline void set_planar_pixel(Machine& m, unsigned x, unsigned y, unsigned bytes_per_row,
                             uint8_t color, bool xor_in = false) {
    const size_t a = static_cast<size_t>(y) * bytes_per_row + x / 8u;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = m.planes[p][a];
        const bool on = ((color >> p) & 1) != 0;
        if (xor_in) {
            if (on) store_video(b, static_cast<uint8_t>(b ^ bit));
        } else {
            store_video(b, on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit));
        }
    }
}

// The colour of the pixel in bit `bit` (7: leftmost) of byte `a` of the planes, read as the
// front ends read video memory (lock rule). `a` must be inside a plane.
inline uint8_t planar_pixel_at(const Machine& m, size_t a, int bit) {
    uint8_t c = 0;
    for (int p = 3; p >= 0; --p) c = static_cast<uint8_t>((c << 1) | ((load_video(m.planes[p][a]) >> bit) & 1));
    return c;
}

// Pixel (x, y) inside a screen of `bytes_per_row` bytes a row.
inline uint8_t get_planar_pixel(const Machine& m, unsigned x, unsigned y, unsigned bytes_per_row) {
    return planar_pixel_at(m, static_cast<size_t>(y) * bytes_per_row + x / 8u, 7 - static_cast<int>(x & 7));
}

}  // namespace pc
