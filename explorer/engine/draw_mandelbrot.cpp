#include "explorer/engine/draw_mandelbrot.h"

#include "explorer/engine/count_rows.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/engine/escape_count.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/engine/rows_ahead.h"
#include "explorer/engine/zoom_box.h"
#include "explorer/view_state.h"
#include "pc/bios.h"
#include "pc/registers.h"

namespace kalderon {

uint32_t pixel_index = 0;

namespace {

constexpr int16_t kPollInterval = 5000;  // units of work (pixels begun + iterations) per poll

// Interrupt 16h function 01h: is a key waiting? The key stays in the buffer.
bool key_waiting() {
    pc::Registers r;
    r.ax = 0x0100;
    pc::int16(r);
    return !r.zero_flag();
}

// The colour of each iteration count of the pass: counts of 0 and of the limit take colour 1,
// the others their count modulo the number of colours.
uint8_t color_of_count[32768];

void fill_colors(uint16_t limit) {
    // A colour count of 0 is taken as 65536: the colour is then the count's low byte.
    const uint32_t colors = color_count != 0 ? color_count : 0x10000u;
    for (uint32_t n = 0; n <= limit; ++n) {
        uint32_t m = n == 0 ? 1 : n;
        if (m == limit) m = 1;
        color_of_count[n] = static_cast<uint8_t>(m % colors);
    }
}


// The colours of a row are worked out into this buffer and handed to the platform a stretch
// at a time: up to the next keyboard test, or to the row's end.
uint8_t row_colors[kCoordinateSlots];

}  // namespace

int16_t draw_mandelbrot() {
    pixel_index = 0xFFFFFFFFu;  // the first increment gives 0
    int16_t countdown = -1;     // poll before the very first pixel
    int16_t result = 0;
    WritePixels write_pixels;
    if (access_method == 3) {
        write_pixel = linear_write_pixel;
        read_pixel = linear_read_pixel;
        write_pixels = linear_write_pixels;
    } else if (access_method == 2) {
        write_pixel = planar_write_pixel;
        read_pixel = planar_read_pixel;
        write_pixels = planar_write_pixels;
    } else {
        write_pixel = bios_write_pixel;
        read_pixel = bios_read_pixel;
        write_pixels = bios_write_pixels;
    }
    const uint16_t width = screen_width;
    const bool stretches = pixel_path() == PixelPath::stretches && width <= kCoordinateSlots;
    const uint16_t height = screen_height;
    const bool iterate = iteration_limit > 1;  // nothing changes the limit during the pass
    const uint16_t limit = iterate ? static_cast<uint16_t>(iteration_limit) : 1;
    fill_colors(limit);
    // Counts come from rows worked out ahead unless the pass iterates nothing or the plain
    // loop is asked for; the drawing below is the same either way.
    const bool ahead = kernel() != Kernel::plain && iterate;
    if (ahead) {
        CountRows count = count_rows_plain;
        if (kernel() == Kernel::lanes) count = lane_kernel();
        begin_rows(PassShape{column_x, row_y, width, height, iteration_limit, count,
                             helper_threads()});
    }

    for (uint32_t row = 0; row < height && result == 0; ++row) {
        const int32_t y0 = row_y[row];
        const uint16_t* counts = ahead ? row_counts(static_cast<uint16_t>(row)) : nullptr;
        const uint32_t row_start = row * width;
        uint32_t written = 0;  // columns of this row already handed to the platform
        for (uint32_t column = 0; column < width; ++column) {
            ++pixel_index;
            if (--countdown < 0) {
                countdown = kPollInterval;
                // The test sees every pixel before this one on the screen.
                if (stretches && column > written) {
                    write_pixels(row_start + written, row_colors + written, static_cast<uint16_t>(column - written));
                    written = column;
                }
                if (key_waiting()) {
                    result = 1;
                    break;
                }
            }
            uint16_t n;
            if (!iterate) {
                iteration_limit = 1;
                n = 1;  // no iteration: k stays 0
            } else if (ahead) {
                n = counts[column];
            } else {
                n = escape_count(column_x[column], y0, iteration_limit);
            }
            countdown = static_cast<int16_t>(countdown - n);
            if (stretches) {
                row_colors[column] = color_of_count[n];
            } else {
                write_pixel(color_of_count[n]);
            }
        }
        if (stretches && result == 0 && width > written) {
            write_pixels(row_start + written, row_colors + written, static_cast<uint16_t>(width - written));
        }
    }

    if (ahead) end_rows();
    if (write_pixel == planar_write_pixel) planar_reset();
    outline_count = 0;  // the picture under any outline has been redrawn
    return result;
}

}  // namespace kalderon
