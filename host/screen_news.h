// What a key brought to a text screen, for those who cannot see it: the rows to be read out
// after the key (the page's live region) or written again (a dumb terminal).
#pragma once

#include <string>
#include <vector>

#include "pc/model/display.h"

namespace host {

// At most this many rows are told at once: a whole new screen reads as its first rows.
constexpr int kMaxNewsRows = 20;

// The rows of `after` that were not on `before`, in order, each without the blanks and the
// frame (box drawing, blocks) at its ends: a row whose text was on no row of `before` (a line scrolled in, a new screen), and a
// row whose text stayed but whose colours changed, when it now holds a colour found on no
// other row (a menu's highlight moved onto it; the row it left, back in the common colour,
// is not told). Rows of nothing but blanks and frame are never told; a graphics screen has
// none.
std::vector<std::string> screen_news(const pc::Screen& before, const pc::Screen& after);

// The rows of `after` that changed only in colour and now hold a colour found on no other
// row, when the text of the screen is the same as `before`'s; else none.
std::vector<std::string> highlight_news(const pc::Screen& before, const pc::Screen& after);

// Whether the two screens show the same text (hidden text counting as blank).
bool same_text(const pc::Screen& a, const pc::Screen& b);

}  // namespace host
