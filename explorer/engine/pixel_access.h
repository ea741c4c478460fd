// The three ways pixels reach the screen, and the general video BIOS call.
#pragma once

#include <cstdint>

namespace kalderon {

using WritePixel = void (*)(uint8_t color);
using ReadPixel = uint8_t (*)();
// A stretch of pixels in scan order from pixel index `first` on, in one call to the platform:
// the same video memory and device state afterwards as write_pixel of each with pixel_index
// first, first + 1, ...; pixel_index itself is not changed.
using WritePixels = void (*)(uint32_t first, const uint8_t* colors, uint16_t count);

// The pair chosen by the latest drawing pass; both act on pixel_index.
extern WritePixel write_pixel;
extern ReadPixel read_pixel;

void linear_write_pixel(uint8_t color);
uint8_t linear_read_pixel();
void planar_write_pixel(uint8_t color);
uint8_t planar_read_pixel();
void bios_write_pixel(uint8_t color);
uint8_t bios_read_pixel();

// The stretch writes of the three pairs; a BIOS stretch stays within one row.
void linear_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count);
void planar_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count);
void bios_write_pixels(uint32_t first, const uint8_t* colors, uint16_t count);

// Puts the graphics controller's bit mask, function and enable set/reset back to FFh, 00h, 00h.
void planar_reset();

// Interrupt 10h with these four registers; the caller's registers are left as they were.
void video_bios_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);

}  // namespace kalderon
