#include "host/terminal/symbol_picture.h"

#include <algorithm>
#include <iterator>

namespace host {

SymbolPicture::SymbolPicture(SymbolSet set) : set_(set) {}

namespace {

// Whether a picture is lines on a plain surface (meshview's wire frame): at most four
// colours, one of them on at least three pixels in four. A picture of surfaces (kalderon's
// set, with or without its zoom box, also while it is drawn) keeps half blocks throughout,
// where Braille dots would break its areas into dots.
bool lines_on_a_surface(const uint8_t* indices, int width, int height) {
    constexpr int kMostColours = 4;
    size_t counts[256] = {};
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) ++counts[indices[i]];
    const auto colours = std::count_if(std::begin(counts), std::end(counts), [](size_t c) { return c > 0; });
    return colours <= kMostColours && *std::max_element(std::begin(counts), std::end(counts)) * 4 >= n * 3;
}

}  // namespace

void SymbolPicture::convert(const uint8_t* indices, int width, int height,
                            const uint8_t palette[256][3], const PictureLayout& layout,
                            std::vector<SymbolCell>& out) {
    const size_t cells = static_cast<size_t>(std::max(layout.columns, 0)) * static_cast<size_t>(std::max(layout.rows, 0));
    out.assign(cells, SymbolCell{});
    if (cells == 0 || width <= 0 || height <= 0) return;
    halves_.resize(cells);
    scale_picture(indices, width, height, palette, layout, halves_.data());
    for (size_t i = 0; i < cells; ++i) out[i] = {U'\u2580', halves_[i].top, halves_[i].bottom};
    if (set_ != SymbolSet::braille_lines || !lines_on_a_surface(indices, width, height)) return;
    for (int y = 0; y < layout.rows; ++y) {
        int y0, y1;
        picture_span(y, height, layout.rows, &y0, &y1);
        for (int x = 0; x < layout.columns; ++x) {
            int x0, x1;
            picture_span(x, width, layout.columns, &x0, &x1);
            braille_cell(indices, width, x0, x1, y0, y1, palette,
                         &out[static_cast<size_t>(y) * static_cast<size_t>(layout.columns) + static_cast<size_t>(x)]);
        }
    }
}

bool braille_cell(const uint8_t* indices, int width, int x0, int x1, int y0, int y1,
                  const uint8_t palette[256][3], SymbolCell* out) {
    if (x1 - x0 < 2 || y1 - y0 < 4) return false;  // fewer pixels than dots
    int surface = -1, line = -1;
    int counts[2] = {};
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = x0; x < x1; ++x) {
            const int c = row[x];
            if (surface < 0 || c == surface) {
                surface = c;
                ++counts[0];
            } else if (line < 0 || c == line) {
                line = c;
                ++counts[1];
            } else {
                return false;  // a third colour: no line over a plain surface
            }
        }
    }
    if (line < 0) return false;
    if (counts[1] > counts[0]) std::swap(surface, line), std::swap(counts[0], counts[1]);
    if (counts[1] * 2 > counts[0] + counts[1]) return false;
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (palette[surface][k] - palette[line][k]) * (palette[surface][k] - palette[line][k]);
    constexpr int kFar = 128 * 128;  // as far as block_colour's line stands out
    if (d < kFar) return false;
    int bits = 0;
    for (int dy = 0; dy < 4; ++dy) {
        int a0, a1;
        picture_span(dy, y1 - y0, 4, &a0, &a1);
        for (int dx = 0; dx < 2; ++dx) {
            int b0, b1;
            picture_span(dx, x1 - x0, 2, &b0, &b1);
            bool on = false;
            for (int y = y0 + a0; y < y0 + a1 && !on; ++y) {
                const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
                for (int x = x0 + b0; x < x0 + b1 && !on; ++x) on = row[x] == line;
            }
            if (on) bits |= 1 << kBrailleBit[dy][dx];
        }
    }
    auto rgb = [&](int i) {
        return (uint32_t{palette[i][0]} << 16) | (uint32_t{palette[i][1]} << 8) | palette[i][2];
    };
    out->ch = static_cast<char32_t>(0x2800 + bits);
    out->fg = rgb(line);
    out->bg = rgb(surface);
    return true;
}

}  // namespace host
