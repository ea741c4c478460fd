// The terminal's pictures: time and bytes to encode one frame in each way of showing it, how
// well the symbol pictures keep what the screen shows, and the bytes a second of meshview's
// turning torus. The screens are made by the programs themselves through pcrun.
//
// Symbol quality, for each symbol rule (counters of the Quality benchmarks):
//   error    mean absolute difference per colour channel (0-255) between the screen and the
//            symbol picture drawn back at the screen's size
//   lines    per cent of the cells that thin lines cross (meshview's wire, the zoom box's
//            dots) that show the line's colour
//   foreign  per cent of cells that show a colour none of their pixels has (speckles)
#include <benchmark/benchmark.h>
#include <chafa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/terminal/kitty_encoder.h"
#include "host/terminal/pixel_picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/symbol_output.h"
#include "compared_symbols.h"
#include "host/terminal/symbol_picture.h"
#include "pc/bios.h"
#include "pc/model/machine.h"
#include "tests/support/pcrun_test.h"

namespace {

// A screen as palette indices, one byte a pixel, rows from top to bottom with no padding, so pixel
// (x, y) is at y * width + x. The colours are kept apart, in Pictures::palette.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The input that all benchmarks share. One palette serves every picture, because the enlarged one
// also holds indices and not colours.
struct Pictures {
    uint8_t palette[256][3] = {};
    Picture fractal, box, tab, big;  // F4, its zoom box, the Tab text; 1024 x 768
    std::vector<Picture> torus;      // meshview's frames, two retraces apart
};

Picture from_pgm(const std::string& path) {
    pctest::Pixels p = pctest::read_pgm(path);
    Picture pic{p.width, p.height, p.data};
    // Only the low four bits count as the index, so a stored 18 becomes 2 and every later lookup
    // stays within the first sixteen palette entries.
    for (uint8_t& v : pic.pixels) v &= 15;
    return pic;
}

// The programs run once, on the first call, and later calls return the same object. Each benchmark
// calls this before its timing loop, so the cost of making the screens is not measured. The object
// is never freed, so references to it stay good until the process ends.
const Pictures& pictures() {
    static Pictures* all = [] {
        auto* p = new Pictures;
        const std::string dir = pctest::make_temp_dir();
        // Both shots come from one run, with the box opened over the picture already drawn.
        // BM_Quality depends on this: it takes the pixels that differ between the two as the box's
        // outline.
        pctest::run_pcrun({"--keys", "F4 shot:" + dir + "/f4.pgm PgUp shot:" + dir + "/box.pgm Esc"},
                          "kalderon");
        pctest::run_pcrun({"--keys", "F4 Tab shot:" + dir + "/tab.pgm Esc Esc"}, "kalderon");
        // The name typed to meshview below has no directory, so the model is put in the directory
        // handed to that run. Without options copy_file throws when the target exists, so the
        // directory must be a new one.
        std::filesystem::copy_file(pctest::bin_dir() + "/torus.asc", dir + "/torus.asc");
        std::string keys = "\"torus.asc\" Enter";
        // Each round appends a wait and a shot, starting with a space to part it from the keys
        // before. The file names m0.pgm to m15.pgm must match those read back further down.
        for (int i = 0; i < 16; ++i) keys += " frame:2 shot:" + dir + "/m" + std::to_string(i) + ".pgm";
        pctest::run_pcrun({"--keys", keys + " frame:1 Space"}, "meshview", {}, dir);
        p->fractal = from_pgm(dir + "/f4.pgm");
        p->box = from_pgm(dir + "/box.pgm");
        p->tab = from_pgm(dir + "/tab.pgm");
        for (int i = 0; i < 16; ++i) p->torus.push_back(from_pgm(dir + "/m" + std::to_string(i) + ".pgm"));
        // The colours of mode 12h.
        pc::Machine* m = pc::create_private_machine();
        // int10 is given registers and no machine, so this one has to be attached before the call.
        // Its palette is copied only after the mode is set.
        pc::attach_machine(m);
        pc::Registers r;
        r.ax = 0x0012;
        pc::int10(r);
        std::memcpy(p->palette, m->palette, sizeof p->palette);
        // 1024 x 768 x 16: the fractal enlarged.
        p->big.width = 1024;
        p->big.height = 768;
        // Only the pixels are filled here, which is why width and height are set by hand. Both
        // sides grow by 1.6 (640 to 1024, 480 to 768), so the shape is kept. The source size is
        // written out and must agree with the shot's.
        host::scale_indices(p->fractal.pixels.data(), 640, 480, p->palette, 1024, 768, p->big.pixels);
        return p;
    }();
    return *all;
}

// Packs a palette entry as 0xRRGGBB: (170, 85, 0) gives 0xAA5500. The quality benchmarks compare
// this value directly with a symbol cell's fg and bg, so both must use the same packing.
uint32_t rgb(const uint8_t palette[256][3], uint8_t i) {
    return (uint32_t{palette[i][0]} << 16) | (uint32_t{palette[i][1]} << 8) | palette[i][2];
}

// There is no default case, so a compiler that checks switches over enums can point out a set
// added later. The empty string is left for values outside the enum.
const char* set_name(bench::SymbolSet set) {
    switch (set) {
        case bench::SymbolSet::half_blocks: return "own half blocks";
        case bench::SymbolSet::braille_lines: return "own half blocks and Braille";
        case bench::SymbolSet::chafa_blocks: return "chafa blocks";
        case bench::SymbolSet::chafa_sextants: return "chafa sextants";
    }
    return "";
}

// --- encoding one frame ---

void BM_Sixel(benchmark::State& state, bool big) {
    const Pictures& p = pictures();
    const Picture& pic = big ? p.big : p.fractal;
    std::string out;
    for (auto _ : state) {
        // Emptied on each pass so that the bytes counter gives one frame and not the sum of all
        // passes. The string is declared outside the loop so that its storage can be used again.
        out.clear();
        host::encode_sixel(pic.pixels.data(), pic.width, pic.height, p.palette, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// One frame of meshview's torus as a sixel terminal gets it: scaled to its place (the 640 x 480
// screen at 1:1, enlarged to 676 x 507 or made smaller to 600 x 450, as xterm's 120 x 40 and
// 100 x 40 cells of 6 x 13 pixels take it), then encoded.
void BM_TorusFrameInPixels(benchmark::State& state, int width, int height) {
    const Pictures& p = pictures();
    std::vector<uint8_t> scaled;
    std::string out;
    size_t frame = 0;
    for (auto _ : state) {
        // The frames are taken in turn and start again after the last: with sixteen of them, pass
        // 17 (counting from 0) encodes frame 1. The time is thus an average over the turning
        // torus.
        const Picture& pic = p.torus[frame++ % p.torus.size()];
        host::scale_indices(pic.pixels.data(), pic.width, pic.height, p.palette, width, height, scaled);
        out.clear();
        host::encode_sixel(scaled.data(), width, height, p.palette, out);
        benchmark::DoNotOptimize(out.data());
    }
    // This is the size of the frame encoded last, not a mean. BM_TorusSecond gives the mean over
    // the frames.
    state.counters["bytes"] = static_cast<double>(out.size());
}

// The same pictures through chafa's sixel output, for comparison with BM_Sixel. The indices are
// turned into RGBA before the loop, so that step is not in the time, unlike in BM_Kitty.
void BM_SixelChafa(benchmark::State& state, bool big) {
    const Pictures& p = pictures();
    const Picture& pic = big ? p.big : p.fractal;
    std::vector<uint8_t> rgba(pic.pixels.size() * 4);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* c = p.palette[pic.pixels[i]];
        rgba[i * 4] = c[0], rgba[i * 4 + 1] = c[1], rgba[i * 4 + 2] = c[2], rgba[i * 4 + 3] = 255;
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_cell_geometry(config, 8, 16);
    // With cells of 8 x 16 pixels the canvas has exactly the picture's size: 640 x 480 gives 80 x
    // 30 cells and 1024 x 768 gives 128 x 48. A size that is no multiple of 8 and 16 would be cut
    // by the division, and chafa would then scale the picture.
    chafa_canvas_config_set_geometry(config, pic.width / 8, pic.height / 16);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    // The canvas takes its own copy of the configuration, so every setting has to be made before
    // this line.
    ChafaCanvas* canvas = chafa_canvas_new(config);
    size_t bytes = 0;
    for (auto _ : state) {
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), pic.width,
                                     pic.height, pic.width * 4);
        // Each print returns a new string that the caller owns. Its length is read before it is
        // freed, and TRUE frees the characters along with the GString.
        GString* s = chafa_canvas_print(canvas, info);
        bytes = s->len;
        g_string_free(s, TRUE);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    chafa_canvas_unref(canvas);
    chafa_term_info_unref(info);
    chafa_canvas_config_unref(config);
}

void BM_Kitty(benchmark::State& state, bool big) {
    const Pictures& p = pictures();
    const Picture& pic = big ? p.big : p.fractal;
    std::vector<uint32_t> pixels(pic.pixels.size());
    std::string out;
    for (auto _ : state) {
        // The encoder takes 32-bit pixels, so turning indices into colours is part of the work of
        // each frame and is timed with it.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgb(p.palette, pic.pixels[i]);
        out.clear();
        host::encode_kitty(pixels.data(), pic.width, pic.height, 1, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// A whole symbol picture of 80 x 30 cells in true colour, as a 100 x 30 terminal shows it.
void BM_Symbols(benchmark::State& state, bool big, bench::SymbolSet set) {
    const Pictures& p = pictures();
    const Picture& pic = big ? p.big : p.fractal;
    bench::ComparedSymbols symbols(set);
    const host::PictureLayout layout = host::fit_picture(100, 30);
    std::vector<host::SymbolCell> cells, shown;
    std::string out;
    for (auto _ : state) {
        symbols.convert(pic.pixels.data(), pic.width, pic.height, p.palette, layout, cells);
        // With nothing recorded as shown, every cell counts as changed and the whole picture is
        // written on each pass. Left filled, it would make the later passes measure an unchanged
        // screen.
        shown.clear();
        out.clear();
        host::append_symbol_changes(cells, shown, layout, host::Depth::direct, true, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// --- symbol quality ---

void BM_Quality(benchmark::State& state, bench::SymbolSet set, int columns, int rows) {
    const Pictures& p = pictures();
    bench::ComparedSymbols symbols(set);
    const host::PictureLayout layout = host::fit_picture(columns, rows);
    std::vector<host::SymbolCell> cells;
    double error_sum = 0, pixels = 0, line_cells = 0, line_kept = 0, foreign = 0, all_cells = 0;
    // Adds one picture to the sums. `without` is the same screen before the lines were drawn and
    // must have the same size, since both are read at the same offset. Null means that there is no
    // such screen.
    auto measure = [&](const Picture& pic, const Picture* without) {
        symbols.convert(pic.pixels.data(), pic.width, pic.height, p.palette, layout, cells);
        for (int cy = 0; cy < layout.rows; ++cy) {
            for (int cx = 0; cx < layout.columns; ++cx) {
                const host::SymbolCell& c =
                    cells[static_cast<size_t>(cy) * static_cast<size_t>(layout.columns) + static_cast<size_t>(cx)];
                int x0, x1, y0, y1;
                host::picture_span(cx, pic.width, layout.columns, &x0, &x1);
                host::picture_span(cy, pic.height, layout.rows, &y0, &y1);
                std::set<uint32_t> has;
                std::set<uint32_t> line;
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        const uint8_t i = pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(pic.width) +
                                                     static_cast<size_t>(x)];
                        const uint32_t want = rgb(p.palette, i);
                        has.insert(want);
                        // With a screen to compare, a pixel belongs to a line where the two
                        // differ. Otherwise index 0 is the ground and every other index counts as
                        // line, in the fractal as in the torus.
                        const bool is_line =
                            without ? i != without->pixels[static_cast<size_t>(y) * static_cast<size_t>(pic.width) +
                                                           static_cast<size_t>(x)]
                                    : i != 0;
                        if (is_line) line.insert(want);
                        // Tests the pixel's centre, as a fraction of the cell. In a cell 16 pixels
                        // high, rows 7 and 8 give 0.469 and 0.531, so neither falls on the middle
                        // edge of a half block. The divisors cannot be zero, because the loops do
                        // not run for an empty span.
                        const bool front = bench::symbol_covers(c.ch, (x - x0 + 0.5) / (x1 - x0), (y - y0 + 0.5) / (y1 - y0));
                        const uint32_t got = front ? c.fg : c.bg;
                        // Blue, green and red in turn. The casts to int come before the
                        // subtraction, which would wrap round in unsigned numbers. Wanting
                        // 0xAA0000 and getting 0xAA5500 adds 85.
                        for (int k = 0; k < 24; k += 8) {
                            error_sum += std::abs(static_cast<int>((want >> k) & 255) - static_cast<int>((got >> k) & 255));
                        }
                        // Counts channel values, three for each pixel, so that the quotient is an
                        // error per channel.
                        pixels += 3;
                    }
                }
                // A space shows none of its foreground and a full block none of its background. A
                // colour that cannot be seen must count neither as a speckle nor as a line that
                // was kept.
                const bool fg_shown = c.ch != U' ', bg_shown = c.ch != U'\u2588';
                all_cells += 1;
                if ((fg_shown && !has.count(c.fg)) || (bg_shown && !has.count(c.bg))) foreign += 1;
                if (!line.empty()) {
                    line_cells += 1;
                    bool kept = false;
                    // One visible line colour is enough, even where lines of two colours cross the
                    // cell. Only the colour is tested, not its place in the cell; BM_LineDots
                    // looks at the place.
                    for (uint32_t l : line) kept = kept || (fg_shown && c.fg == l) || (bg_shown && c.bg == l);
                    if (kept) line_kept += 1;
                }
            }
        }
    };
    for (auto _ : state) {
        // The lambda adds to these by reference, so they start from zero on each pass; the
        // counters then describe one pass.
        error_sum = pixels = line_cells = line_kept = foreign = all_cells = 0;
        measure(p.fractal, nullptr);
        measure(p.box, &p.fractal);
        for (const Picture& f : p.torus) measure(f, nullptr);
    }
    state.SetLabel(set_name(set));
    state.counters["error"] = error_sum / pixels;
    // The lower bound of 1 turns 0 / 0 into 0 when no cell holds a line.
    state.counters["lines"] = 100.0 * line_kept / std::max(line_cells, 1.0);
    state.counters["foreign"] = 100.0 * foreign / all_cells;
}

// meshview's sixteen frames of the torus against the picture scaled down exactly to the dots
// a terminal of columns x rows could show (2 x 4 a cell; a dot is the line's where a pixel of
// its block is): `kept`, the per cent of the line's dots a symbol rule shows in the line's
// colour; `spread`, the per cent of the dots it shows in the line's colour that are not the
// line's (a line drawn fat, as a blob); `foreign`, the per cent of cells that show a colour
// none of their pixels has.
void BM_LineDots(benchmark::State& state, bench::SymbolSet set, int columns, int rows) {
    const Pictures& p = pictures();
    bench::ComparedSymbols symbols(set);
    const host::PictureLayout layout = host::fit_picture(columns, rows);
    std::vector<host::SymbolCell> cells;
    double line_dots = 0, kept = 0, drawn = 0, spread = 0, foreign = 0, all_cells = 0;
    for (auto _ : state) {
        line_dots = kept = drawn = spread = foreign = all_cells = 0;
        for (const Picture& pic : p.torus) {
            symbols.convert(pic.pixels.data(), pic.width, pic.height, p.palette, layout, cells);
            for (int cy = 0; cy < layout.rows; ++cy) {
                for (int cx = 0; cx < layout.columns; ++cx) {
                    const host::SymbolCell& c =
                        cells[static_cast<size_t>(cy) * static_cast<size_t>(layout.columns) + static_cast<size_t>(cx)];
                    std::set<uint32_t> has;
                    uint32_t line_colour = 0;
                    for (int dy = 0; dy < 4; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            int x0, x1, y0, y1;
                            // The spans are taken on a grid twice as wide and four times as high
                            // as the cells: cell column 5 owns dot columns 10 and 11, cell row 5
                            // owns dot rows 20 to 23.
                            host::picture_span(cx * 2 + dx, pic.width, layout.columns * 2, &x0, &x1);
                            host::picture_span(cy * 4 + dy, pic.height, layout.rows * 4, &y0, &y1);
                            bool line = false;
                            for (int y = y0; y < y1; ++y) {
                                for (int x = x0; x < x1; ++x) {
                                    const uint8_t i =
                                        pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(pic.width) +
                                                   static_cast<size_t>(x)];
                                    has.insert(rgb(p.palette, i));
                                    if (i != 0) line = true, line_colour = rgb(p.palette, i);
                                }
                            }
                            // The dot centres lie at 0.25 and 0.75 across and at 0.125, 0.375,
                            // 0.625 and 0.875 down, so two rows of dots fall in each half of the
                            // cell and none on the middle edge.
                            const bool front = bench::symbol_covers(c.ch, (dx + 0.5) / 2, (dy + 0.5) / 4);
                            const uint32_t shown = front ? c.fg : c.bg;
                            // Any colour but black counts as lit, whatever its hue. This relies on
                            // palette entry 0, the ground, being black.
                            const bool lit = shown != 0;
                            // The truth values add as 0 or 1. Every lit dot goes to either kept or
                            // spread, so drawn is their sum. If 8 of 10 line dots are lit and 2
                            // other dots too, kept is 80 per cent and spread is 2 of 10 drawn, 20
                            // per cent.
                            line_dots += line;
                            kept += line && lit;
                            drawn += lit;
                            spread += lit && !line;
                        }
                    }
                    (void)line_colour;
                    const bool fg_shown = c.ch != U' ', bg_shown = c.ch != U'\u2588';
                    all_cells += 1;
                    if ((fg_shown && !has.count(c.fg)) || (bg_shown && !has.count(c.bg))) foreign += 1;
                }
            }
        }
    }
    state.SetLabel(set_name(set));
    state.counters["kept"] = 100.0 * kept / std::max(line_dots, 1.0);
    state.counters["spread"] = 100.0 * spread / std::max(drawn, 1.0);
    state.counters["foreign"] = 100.0 * foreign / std::max(all_cells, 1.0);
}

// --- meshview's animation ---

// Bytes each frame of the turning torus costs (symbols: only the cells that changed) and a
// second of it at the front end's rate (pixels 30, symbols 20 pictures a second).
void BM_TorusSecond(benchmark::State& state, int kind) {
    const Pictures& p = pictures();
    const std::vector<Picture>& frames = p.torus;
    double bytes = 0;
    std::string out;
    for (auto _ : state) {
        bytes = 0;
        if (kind == 0) {
            for (const Picture& f : frames) {
                out.clear();
                host::encode_sixel(f.pixels.data(), f.width, f.height, p.palette, out);
                bytes += static_cast<double>(out.size());
            }
        } else if (kind == 1) {
            // The size is fixed at 640 x 480 and also bounds the loop that reads each frame, so
            // the frames must have at least that many pixels.
            std::vector<uint32_t> px(640 * 480);
            for (const Picture& f : frames) {
                for (size_t i = 0; i < px.size(); ++i) px[i] = rgb(p.palette, f.pixels[i]);
                out.clear();
                host::encode_kitty(px.data(), f.width, f.height, 1, out);
                bytes += static_cast<double>(out.size());
            }
        } else {
            bench::ComparedSymbols symbols(kind == 2 ? bench::SymbolSet::half_blocks
                                        : kind == 4 ? bench::SymbolSet::braille_lines
                                                    : bench::SymbolSet::chafa_blocks);
            const host::PictureLayout layout = host::fit_picture(100, 30);
            std::vector<host::SymbolCell> cells, shown;
            // The first frame is written in full to fill `shown`, and its bytes are not counted.
            // From then on `shown` is kept between frames, so each call writes only what differs
            // from the frame before.
            symbols.convert(frames[0].pixels.data(), 640, 480, p.palette, layout, cells);
            out.clear();
            host::append_symbol_changes(cells, shown, layout, host::Depth::direct, true, out);
            for (size_t i = 1; i < frames.size(); ++i) {
                symbols.convert(frames[i].pixels.data(), 640, 480, p.palette, layout, cells);
                out.clear();
                host::append_symbol_changes(cells, shown, layout, host::Depth::direct, true, out);
                bytes += static_cast<double>(out.size());
            }
        }
    }
    // Sixteen frames give sixteen whole pictures but only fifteen changes. Symbol output of 30000
    // bytes in all is 2000 a frame, and at 20 pictures a second 40000 bytes a second.
    const double per_frame = bytes / static_cast<double>(kind >= 2 ? frames.size() - 1 : frames.size());
    state.SetLabel(kind == 0 ? "sixel" : kind == 1 ? "kitty" : kind == 2 ? "own half blocks" : kind == 4 ? "own half blocks and Braille" : "chafa blocks");
    state.counters["bytes_per_frame"] = per_frame;
    state.counters["bytes_per_second"] = per_frame * (kind >= 2 ? 20 : 30);
}

BENCHMARK_CAPTURE(BM_Sixel, 640x480, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sixel, 1024x768, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TorusFrameInPixels, 640x480_1to1, 640, 480)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TorusFrameInPixels, 676x507_larger, 676, 507)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TorusFrameInPixels, 600x450_smaller, 600, 450)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixelChafa, 640x480, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixelChafa, 1024x768, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kitty, 640x480, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kitty, 1024x768, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Symbols, half_640x480, false, bench::SymbolSet::half_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Symbols, half_1024x768, true, bench::SymbolSet::half_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Symbols, chafa_640x480, false, bench::SymbolSet::chafa_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Symbols, chafa_1024x768, true, bench::SymbolSet::chafa_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Symbols, sextant_640x480, false, bench::SymbolSet::chafa_sextants)->Unit(benchmark::kMillisecond);
// One pass is enough here, because the results are the counters and a second pass over the same
// pictures would give the same values. The time shown beside them is a single sample.
BENCHMARK_CAPTURE(BM_Quality, half_100x30, bench::SymbolSet::half_blocks, 100, 30)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, braille_100x30, bench::SymbolSet::braille_lines, 100, 30)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, chafa_100x30, bench::SymbolSet::chafa_blocks, 100, 30)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, sextant_100x30, bench::SymbolSet::chafa_sextants, 100, 30)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, half_80x25, bench::SymbolSet::half_blocks, 80, 25)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, braille_80x25, bench::SymbolSet::braille_lines, 80, 25)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, chafa_80x25, bench::SymbolSet::chafa_blocks, 80, 25)->Iterations(1);
BENCHMARK_CAPTURE(BM_Quality, sextant_80x25, bench::SymbolSet::chafa_sextants, 80, 25)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineDots, half_80x24, bench::SymbolSet::half_blocks, 80, 24)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineDots, braille_80x24, bench::SymbolSet::braille_lines, 80, 24)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineDots, half_132x43, bench::SymbolSet::half_blocks, 132, 43)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineDots, braille_132x43, bench::SymbolSet::braille_lines, 132, 43)->Iterations(1);
// The last argument is the `kind` that BM_TorusSecond branches on; the name before it only labels
// the row, so the two have to be kept in step by hand.
BENCHMARK_CAPTURE(BM_TorusSecond, sixel, 0)->Iterations(1);
BENCHMARK_CAPTURE(BM_TorusSecond, kitty, 1)->Iterations(1);
BENCHMARK_CAPTURE(BM_TorusSecond, half, 2)->Iterations(1);
BENCHMARK_CAPTURE(BM_TorusSecond, braille, 4)->Iterations(1);
BENCHMARK_CAPTURE(BM_TorusSecond, chafa, 3)->Iterations(1);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
