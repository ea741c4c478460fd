// The rules of a recording (host/recording_rules.h) for the page's recorder, pc_gif.js, which
// keeps the pictures and encodes them: which pictures are kept and for how long, the colour
// table and the black a smaller picture is centred on, and where it goes.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "host/recording_rules.h"
#include "host/web/page_api.h"

namespace {
int g_black[2];
}

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned pc_page_rec_centiseconds(double ms) {
    const double ns = ms > 0 ? std::floor(ms * 1e6) : 0;
    return static_cast<unsigned>(host::recording::centiseconds(static_cast<uint64_t>(ns)));
}

EMSCRIPTEN_KEEPALIVE int pc_page_rec_gives_way(unsigned shown_cs, unsigned now_cs) {
    return host::recording::gives_way(shown_cs, now_cs) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE unsigned pc_page_rec_held_at_end(unsigned shown_cs, unsigned end_cs) {
    return static_cast<unsigned>(host::recording::held_at_end(shown_cs, end_cs));
}

EMSCRIPTEN_KEEPALIVE unsigned pc_page_rec_longest_delay() {
    return static_cast<unsigned>(host::recording::kLongestDelayCs);
}

EMSCRIPTEN_KEEPALIVE int pc_page_rec_table_size(int colors) {
    return host::recording::colour_table_size(colors);
}

EMSCRIPTEN_KEEPALIVE const int* pc_page_rec_black(const uint8_t* palette, int colors) {
    const host::recording::Black b =
        host::recording::black_of(reinterpret_cast<const uint8_t (*)[3]>(palette), colors);
    g_black[0] = b.index;
    g_black[1] = b.table_size;
    return g_black;
}

EMSCRIPTEN_KEEPALIVE int pc_page_rec_centred(int outer, int inner) {
    return host::recording::centred(outer, inner);
}

}  // extern "C"
