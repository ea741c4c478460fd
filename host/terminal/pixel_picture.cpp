/*
 * Places a screen in a pixel area, resamples its colour indices to the size found and can cut the
 * number of colours. Scaling picks indices and never mixes colours, so the palette stays valid for
 * the result. The functions share no state: the layout's size is what a caller can pass on as the
 * output size, and the colour limit works in place on any index buffer.
 */
#include "host/terminal/pixel_picture.h"

#include <algorithm>

#include "host/terminal/terminal_picture.h"

namespace host {

PixelLayout fit_pixels(int width, int height, int area_width, int area_height, ScaleMode mode) {
    const PictureRect r = picture_rect(width, height, area_width, area_height, mode);
    if (r.w < 1 || r.h < 1) return PixelLayout{};
    return PixelLayout{r.x, r.y, r.w, r.h};
}

void scale_indices(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                   int out_width, int out_height, std::vector<uint8_t>& out) {
    // Negative output sizes count as 0. With an empty source the result keeps its full size,
    // filled with index 0.
    out.assign(static_cast<size_t>(std::max(out_width, 0)) * static_cast<size_t>(std::max(out_height, 0)), 0);
    if (width <= 0 || height <= 0 || out.empty()) return;
    if (out_width == width && out_height == height) {
        std::copy(indices, indices + out.size(), out.begin());
        return;
    }
    // Each column's span of source columns (the vectors' int-indexed through their data).
    std::vector<int> spans(static_cast<size_t>(out_width) * 2);
    int* const x0 = spans.data();
    int* const x1 = x0 + out_width;
    for (int x = 0; x < out_width; ++x) picture_span(x, width, out_width, &x0[x], &x1[x]);
    const bool wider = out_width >= width;
    for (int y = 0; y < out_height; ++y) {
        int y0, y1;
        picture_span(y, height, out_height, &y0, &y1);
        uint8_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(out_width);
        if (wider && y1 == y0 + 1) {
            // Enlarged both ways: every pixel one of the screen's.
            const uint8_t* from = indices + static_cast<size_t>(y0) * static_cast<size_t>(width);
            for (int x = 0; x < out_width; ++x) row[x] = from[x0[x]];
            continue;
        }
        const uint8_t* from = indices + static_cast<size_t>(y0) * static_cast<size_t>(width);
        // Read from the result and not from the source, so rows must be made from top to bottom
        // and pixels from left to right.
        const uint8_t* above = y > 0 ? row - out_width : nullptr;
        const bool one_row = y1 == y0 + 1;
        for (int x = 0; x < out_width; ++x) {
            // A block of two pixels, side by side or one over the other, takes the one that
            // differs from the pixel made before it (left or above): a line one pixel wide
            // over a surface stays, wherever it falls.
            const int n = x1[x] - x0[x];
            if (n == 1 && one_row) {
                row[x] = from[x0[x]];
            } else if ((n == 2 && one_row) || (n == 1 && y1 == y0 + 2)) {
                // With a = 7 and b = 4, a pixel before of 7 gives 4, while one of 4 gives 7. At
                // the edge, before is -1, which no index equals, so a is taken.
                const uint8_t a = from[x0[x]], b = one_row ? from[x0[x] + 1] : from[x0[x] + width];
                const int before = one_row ? (x > 0 ? row[x - 1] : -1) : (above ? above[x] : -1);
                row[x] = a != b && a == before ? b : a;
            } else {
                row[x] = block_colour(indices, width, x0[x], x1[x], y0, y1, palette);
            }
        }
    }
}

void limit_colours(std::vector<uint8_t>& indices, const uint8_t palette[256][3], int registers) {
    if (registers >= 256 || registers < 1) return;
    size_t count[256] = {};
    for (uint8_t i : indices) ++count[i];
    int order[256];
    for (int c = 0; c < 256; ++c) order[c] = c;
    // Most used first; being stable, the sort puts the lower index first among equal counts, so
    // the same picture gives the same choice.
    std::stable_sort(order, order + 256, [&](int a, int b) { return count[a] > count[b]; });
    // The first colour that would lose its place: if no pixel has it, none after it is used
    // either.
    if (count[order[registers]] == 0) return;  // no more colours than registers
    uint8_t to[256];
    for (int c = 0; c < 256; ++c) {
        int best = order[0];
        long best_d = -1;
        for (int k = 0; k < registers; ++k) {
            const int o = order[k];
            long d = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const long diff = static_cast<long>(palette[c][ch]) - palette[o][ch];
                d += diff * diff;
            }
            if (best_d < 0 || d < best_d) best = o, best_d = d;
            // A kept colour meets itself at distance 0 and so stays, unless an earlier kept one
            // has the same RGB.
            if (d == 0) break;
        }
        to[c] = static_cast<uint8_t>(best);
    }
    for (uint8_t& i : indices) i = to[i];
}

}  // namespace host
