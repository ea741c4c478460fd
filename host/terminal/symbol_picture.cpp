#include "host/terminal/symbol_picture.h"

#include <chafa.h>

#include <algorithm>

namespace host {

struct SymbolPicture::Chafa {
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaCanvas* canvas = nullptr;
    int columns = 0, rows = 0;

    ~Chafa() {
        if (canvas) chafa_canvas_unref(canvas);
        if (config) chafa_canvas_config_unref(config);
        if (symbols) chafa_symbol_map_unref(symbols);
    }
};

SymbolPicture::SymbolPicture(SymbolSet set) : set_(set) {
    if (set_ == SymbolSet::half_blocks) return;
    chafa_ = std::make_unique<Chafa>();
    chafa_->symbols = chafa_symbol_map_new();
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_BLOCK |
               CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD;
    if (set_ == SymbolSet::chafa_sextants) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    chafa_symbol_map_add_by_tags(chafa_->symbols, static_cast<ChafaSymbolTags>(tags));
    chafa_->config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(chafa_->config, chafa_->symbols);
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_canvas_config_set_work_factor(chafa_->config, 0.5f);
}

SymbolPicture::~SymbolPicture() = default;

void SymbolPicture::convert(const uint8_t* indices, int width, int height,
                            const uint8_t palette[256][3], const PictureLayout& layout,
                            std::vector<SymbolCell>& out) {
    const size_t cells = static_cast<size_t>(std::max(layout.columns, 0)) * std::max(layout.rows, 0);
    out.assign(cells, SymbolCell{});
    if (cells == 0 || width <= 0 || height <= 0) return;
    if (!chafa_) {
        halves_.resize(cells);
        scale_picture(indices, width, height, palette, layout, halves_.data());
        for (size_t i = 0; i < cells; ++i) out[i] = {U'\u2580', halves_[i].top, halves_[i].bottom};
        return;
    }
    Chafa& c = *chafa_;
    if (c.canvas == nullptr || c.columns != layout.columns || c.rows != layout.rows) {
        if (c.canvas) chafa_canvas_unref(c.canvas);
        chafa_canvas_config_set_geometry(c.config, layout.columns, layout.rows);
        c.canvas = chafa_canvas_new(c.config);
        c.columns = layout.columns;
        c.rows = layout.rows;
    }
    rgba_.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        const uint8_t* p = palette[indices[i]];
        rgba_[i * 4] = p[0];
        rgba_[i * 4 + 1] = p[1];
        rgba_[i * 4 + 2] = p[2];
        rgba_[i * 4 + 3] = 255;
    }
    chafa_canvas_draw_all_pixels(c.canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width,
                                 height, width * 4);
    for (int y = 0; y < layout.rows; ++y) {
        for (int x = 0; x < layout.columns; ++x) {
            SymbolCell& cell = out[static_cast<size_t>(y) * layout.columns + x];
            cell.ch = chafa_canvas_get_char_at(c.canvas, x, y);
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(c.canvas, x, y, &fg, &bg);
            cell.fg = static_cast<uint32_t>(fg) & 0xFFFFFF;
            cell.bg = static_cast<uint32_t>(bg) & 0xFFFFFF;
            if (cell.ch == U' ') cell.fg = cell.bg;
            if (cell.ch == U'\u2588') cell.bg = cell.fg;
        }
    }
}

bool symbol_covers(char32_t ch, double x, double y) {
    if (ch == U' ') return false;
    if (ch == U'\u2588') return true;
    if (ch == U'\u2580') return y < 0.5;
    if (ch == U'\u2590') return x >= 0.5;
    if (ch >= 0x2581 && ch <= 0x2587) return y >= 1.0 - (ch - 0x2580) / 8.0;  // lower eighths
    if (ch >= 0x2589 && ch <= 0x258F) return x < (0x2590 - ch) / 8.0;          // left eighths
    if (ch == U'\u2594') return y < 1.0 / 8;
    if (ch == U'\u2595') return x >= 7.0 / 8;
    // Quadrants: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    static constexpr uint8_t kQuadrants[] = {0x4, 0x8, 0x1, 0xD, 0x9, 0x7, 0xB, 0x2, 0x6, 0xE};
    const int q = (y >= 0.5 ? 2 : 0) + (x >= 0.5 ? 1 : 0);
    if (ch >= 0x2596 && ch <= 0x259F) return (kQuadrants[ch - 0x2596] >> q) & 1;
    if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
        // Sextants in order of their six bits (upper left first), leaving out the patterns
        // that are characters of their own: none, all, the left half and the right half.
        int n = static_cast<int>(ch - 0x1FB00) + 1;
        if (n >= 21) ++n;
        if (n >= 42) ++n;
        const int bit = (y < 1.0 / 3 ? 0 : y < 2.0 / 3 ? 2 : 4) + (x >= 0.5 ? 1 : 0);
        return (n >> bit) & 1;
    }
    return false;
}

}  // namespace host
