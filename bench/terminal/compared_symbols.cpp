#include "compared_symbols.h"

#include <chafa.h>

#include <algorithm>

namespace bench {

struct ComparedSymbols::Chafa {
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

ComparedSymbols::ComparedSymbols(SymbolSet set) {
    if (set == SymbolSet::half_blocks || set == SymbolSet::braille_lines) {
        own_ = std::make_unique<host::SymbolPicture>(set == SymbolSet::half_blocks ? host::SymbolSet::half_blocks
                                                                                   : host::SymbolSet::braille_lines);
        return;
    }
    chafa_ = std::make_unique<Chafa>();
    chafa_->symbols = chafa_symbol_map_new();
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_BLOCK |
               CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD;
    if (set == SymbolSet::chafa_sextants) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    chafa_symbol_map_add_by_tags(chafa_->symbols, static_cast<ChafaSymbolTags>(tags));
    chafa_->config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(chafa_->config, chafa_->symbols);
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_canvas_config_set_work_factor(chafa_->config, 0.5f);
}

ComparedSymbols::~ComparedSymbols() = default;

void ComparedSymbols::convert(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                              const host::PictureLayout& layout, std::vector<host::SymbolCell>& out) {
    if (own_) {
        own_->convert(indices, width, height, palette, layout, out);
        return;
    }
    const size_t cells = static_cast<size_t>(std::max(layout.columns, 0)) * static_cast<size_t>(std::max(layout.rows, 0));
    out.assign(cells, host::SymbolCell{});
    if (cells == 0 || width <= 0 || height <= 0) return;
    Chafa& c = *chafa_;
    if (c.canvas == nullptr || c.columns != layout.columns || c.rows != layout.rows) {
        if (c.canvas) chafa_canvas_unref(c.canvas);
        chafa_canvas_config_set_geometry(c.config, layout.columns, layout.rows);
        c.canvas = chafa_canvas_new(c.config);
        c.columns = layout.columns;
        c.rows = layout.rows;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = palette[indices[i]];
        rgba_[i * 4] = p[0];
        rgba_[i * 4 + 1] = p[1];
        rgba_[i * 4 + 2] = p[2];
        rgba_[i * 4 + 3] = 255;
    }
    chafa_canvas_draw_all_pixels(c.canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width, height, width * 4);
    for (int y = 0; y < layout.rows; ++y) {
        for (int x = 0; x < layout.columns; ++x) {
            host::SymbolCell& cell = out[static_cast<size_t>(y) * static_cast<size_t>(layout.columns) + static_cast<size_t>(x)];
            cell.ch = static_cast<char32_t>(chafa_canvas_get_char_at(c.canvas, x, y));
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(c.canvas, x, y, &fg, &bg);
            cell.fg = static_cast<uint32_t>(fg) & 0xFFFFFF;
            cell.bg = static_cast<uint32_t>(bg) & 0xFFFFFF;
            if (cell.ch == U' ') cell.fg = cell.bg;
            if (cell.ch == U'\u2588') cell.bg = cell.fg;
        }
    }
}

}  // namespace bench
