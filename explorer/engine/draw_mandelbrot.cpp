#include "explorer/engine/draw_mandelbrot.h"

#include "explorer/engine/count_rows.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/engine/escape_count.h"
#include "explorer/engine/pixel_access.h"
#include "explorer/engine/row_colors.h"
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

// The colours of a row are worked out into this buffer and handed to the platform a stretch
// at a time: up to the next keyboard test, or to the row's end.
uint8_t colors_of_row[kCoordinateSlots];

// The pass with rows worked out ahead and the pixels handed over a stretch at a time: the
// threads that count the rows also work out their colours and block work, so that the drawing
// thread only finds where the keyboard tests fall and hands over the stretches between them.
// The same tests, pixels and stop as the pass pixel by pixel below.
int16_t draw_rows_ahead(uint16_t width, uint16_t height, WritePixels write_pixels) {
    int32_t countdown = 0;  // test before the very first pixel
    for (uint16_t row = 0; row < height; ++row) {
        const uint16_t* counts = row_counts(row);
        const uint8_t* colors = row_colors(width, row);
        const uint32_t row_start = static_cast<uint32_t>(row) * width;
        uint16_t written = 0;  // columns of this row already handed to the platform
        uint16_t column = 0;
        for (;;) {
            column = next_test(width, row, counts, column, countdown);
            if (column == width) break;
            // The test sees every pixel before this one on the screen.
            if (column > written) {
                write_pixels(row_start + written, colors + written, static_cast<uint16_t>(column - written));
                written = column;
            }
            pixel_index = row_start + column;
            if (key_waiting()) return 1;
            countdown = kPollInterval - counts[column];
            ++column;
        }
        if (width > written) {
            write_pixels(row_start + written, colors + written, static_cast<uint16_t>(width - written));
        }
    }
    pixel_index = static_cast<uint32_t>(width) * height - 1;
    return 0;
}

// The pass pixel by pixel: with every pixel's count worked out in turn, or its count taken from
// the rows worked out ahead; its pixels handed over one at a time or a stretch at a time.
int16_t draw_pixel_by_pixel(uint16_t width, uint16_t height, bool iterate, bool ahead, bool stretches,
                            WritePixels write_pixels) {
    int16_t countdown = -1;  // poll before the very first pixel
    for (uint32_t row = 0; row < height; ++row) {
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
                    write_pixels(row_start + written, colors_of_row + written, static_cast<uint16_t>(column - written));
                    written = column;
                }
                if (key_waiting()) return 1;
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
                colors_of_row[column] = count_colors[n];
            } else {
                write_pixel(count_colors[n]);
            }
        }
        if (stretches && width > written) {
            write_pixels(row_start + written, colors_of_row + written, static_cast<uint16_t>(width - written));
        }
    }
    return 0;
}

}  // namespace

int16_t draw_mandelbrot() {
    pixel_index = 0xFFFFFFFFu;  // the first increment gives 0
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
    set_count_colors(limit);
    // Counts come from rows worked out ahead unless the pass iterates nothing or the plain
    // loop is asked for; the drawing is the same either way.
    const bool ahead = kernel() != Kernel::plain && iterate;
    if (ahead) {
        CountRows count = count_rows_plain;
        if (kernel() == Kernel::lanes) count = lane_kernel();
        begin_rows(PassShape{column_x, row_y, width, height, iteration_limit, count, helper_threads(),
                             stretches ? finish_row : nullptr});
    }
    const int16_t result = ahead && stretches
                               ? draw_rows_ahead(width, height, write_pixels)
                               : draw_pixel_by_pixel(width, height, iterate, ahead, stretches, write_pixels);
    if (ahead) end_rows();
    if (write_pixel == planar_write_pixel) planar_reset();
    outline_count = 0;  // the picture under any outline has been redrawn
    return result;
}

}  // namespace kalderon
