// The text of the page's screen for the page's text layer (host/web/page/page_text.js): the
// rows a screen reader reads and a user selects over the canvas, and what a key brought, for
// the live region that tells it. The rules are the native front ends' (host/screen_text,
// host/screen_news); the page only shows what they give.
#include <emscripten.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/screen_news.h"
#include "host/screen_text.h"
#include "host/web/page_api.h"
#include "host/web/page_screen.h"

static_assert(host::kPageCellBytes == pc::kTextRows * pc::kTextRowBytes);

namespace host {
namespace {

// Never destroyed, as the page's screen (page_front_end.cpp): the page reads the rows of the
// last picture after the program has ended and the runtime has run its destructors.
std::string& g_rows = *new std::string;
std::string& g_news = *new std::string;
// The screen before a key, as the page kept its cells (on the heap: a Screen is 1 MB).
pc::Screen& g_before = *new pc::Screen;

std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += (out.empty() ? "" : "\n") + r;
    return out;
}

}  // namespace
}  // namespace host

extern "C" {

// The rows as the screen shows them, each without the blanks at its end, "\n" between; ""
// in a graphics mode.
EMSCRIPTEN_KEEPALIVE const char* pc_page_text_rows() {
    host::g_rows = host::text_screen(host::page_screen());
    if (!host::g_rows.empty()) host::g_rows.pop_back();
    return host::g_rows.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* pc_page_cells() { return &host::page_screen().cells[0][0]; }

// What came onto the screen since `before` (the cells pc_page_cells gave then, of a text
// screen when `before_text`; of a screen of another instance too).
EMSCRIPTEN_KEEPALIVE const char* pc_page_news(const uint8_t* before, int before_text) {
    host::g_before.text = before_text != 0;
    if (before != nullptr) std::memcpy(host::g_before.cells, before, host::kPageCellBytes);
    host::g_news = host::joined(host::screen_news(host::g_before, host::page_screen()));
    return host::g_news.c_str();
}

}  // extern "C"
