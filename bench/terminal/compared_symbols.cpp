/*
 * Turns a palette picture into a grid of character cells, each with a symbol and two colours,
 * either by the host's own converter or by libchafa. The constructor settles which one for the
 * life of the object, and convert() hands the picture on or expands it to RGBA, lets libchafa draw
 * it and reads the cells back row by row. The canvas and the RGBA buffer are kept between calls.
 * symbol_covers() works apart from the class and tells from a symbol's code point which parts of a
 * cell show the foreground.
 */
#include "compared_symbols.h"

#include <chafa.h>

#include <algorithm>

namespace bench {

// Owns one reference to each libchafa object. The pointers stay null until made, which the
// destructor allows for; columns and rows record the size the canvas was made with.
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

// Sets exactly one of own_ and chafa_; convert() relies on this when it tests only own_.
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
    // Dithering and preprocessing are off so that libchafa works on the palette's colours as they
    // are.
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_canvas_config_set_work_factor(chafa_->config, 0.5f);
}

// Defined here because unique_ptr needs the complete Chafa type to delete it, and the header only
// declares it.
ComparedSymbols::~ComparedSymbols() = default;

void ComparedSymbols::convert(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                              const host::PictureLayout& layout, std::vector<host::SymbolCell>& out) {
    if (own_) {
        own_->convert(indices, width, height, palette, layout, out);
        return;
    }
    // Negative sizes become 0 before the cast, which would otherwise turn -1 into a huge count. An
    // empty picture still leaves out with the right number of default cells.
    const size_t cells = static_cast<size_t>(std::max(layout.columns, 0)) * static_cast<size_t>(std::max(layout.rows, 0));
    out.assign(cells, host::SymbolCell{});
    if (cells == 0 || width <= 0 || height <= 0) return;
    Chafa& c = *chafa_;
    // A canvas takes its geometry from the configuration when it is made, so a new size needs a
    // new canvas, and the geometry has to be set first.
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
            // A space shows no foreground and a full block no background. Copying the visible
            // colour over the hidden one gives cells that look alike the same values.
            if (cell.ch == U' ') cell.fg = cell.bg;
            if (cell.ch == U'\u2588') cell.bg = cell.fg;
        }
    }
}

bool symbol_covers(char32_t ch, double x, double y) {
    if (ch == U' ') return false;
    if (ch >= 0x2800 && ch <= 0x28FF) {
        // A Braille cell has four rows and two columns of dots: the point (0.6, 0.3) falls in row
        // 1, column 1. The min keeps a y of 1.0 in the last row.
        const int dy = std::min(static_cast<int>(y * 4), 3), dx = x >= 0.5 ? 1 : 0;
        return ((ch - 0x2800) >> host::kBrailleBit[dy][dx]) & 1;
    }
    if (ch == U'\u2588') return true;
    if (ch == U'\u2580') return y < 0.5;
    if (ch == U'\u2590') return x >= 0.5;
    // U+2584 gives 1 - 4/8, so it covers y from 0.5 down. The full block just above this range has
    // already been handled.
    if (ch >= 0x2581 && ch <= 0x2587) return y >= 1.0 - (ch - 0x2580) / 8.0;  // lower eighths
    if (ch >= 0x2589 && ch <= 0x258F) return x < (0x2590 - ch) / 8.0;          // left eighths
    if (ch == U'\u2594') return y < 1.0 / 8;
    if (ch == U'\u2595') return x >= 7.0 / 8;
    // Quadrants: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    static constexpr uint8_t kQuadrants[] = {0x4, 0x8, 0x1, 0xD, 0x9, 0x7, 0xB, 0x2, 0x6, 0xE};
    // For U+259A the table holds 0x9, upper left and lower right: the point (0.7, 0.8) has q = 3
    // and is covered, (0.7, 0.2) has q = 1 and is not.
    const int q = (y >= 0.5 ? 2 : 0) + (x >= 0.5 ? 1 : 0);
    if (ch >= 0x2596 && ch <= 0x259F) return (kQuadrants[ch - 0x2596] >> q) & 1;
    if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
        // Sextants in order of their six bits (upper left first), leaving out the patterns
        // that are characters of their own: none, all, the left half and the right half.
        int n = static_cast<int>(ch - 0x1FB00) + 1;
        // 21 is the left half and 42 the right half. The second test must see the number already
        // raised by the first: U+1FB14 goes from 21 to 22, U+1FB28 from 41 to 42 and then to 43.
        if (n >= 21) ++n;
        if (n >= 42) ++n;
        const int bit = (y < 1.0 / 3 ? 0 : y < 2.0 / 3 ? 2 : 4) + (x >= 0.5 ? 1 : 0);
        return (n >> bit) & 1;
    }
    return false;
}

}  // namespace bench
