#include "host/screen_news.h"

#include <cstring>
#include <set>

#include "host/screen_text.h"
#include "host/utf8.h"

namespace host {
namespace {

// A blank, or a piece of a frame: box drawing and blocks.
bool frame_or_blank(char32_t c) { return c == U' ' || c == U'\u00A0' || (c >= 0x2500 && c <= 0x259F); }

// The row as it is told: without the blanks and the frame at its ends ("║ Koniec ║" is
// "Koniec").
std::string told_row(const pc::Screen& s, int row) {
    const uint8_t* cells = s.cells[row];
    auto at = [&](int col) { return shown_character(cells[col * 2], cells[col * 2 + 1]); };
    int first = 0, end = pc::kTextColumns;
    while (first < end && frame_or_blank(at(first))) ++first;
    while (end > first && frame_or_blank(at(end - 1))) --end;
    std::string out;
    for (int col = first; col < end; ++col) append_utf8(out, at(col));
    return out;
}

// A cell's colour as the eye tells it: a blank shows only its background.
int colour_of(uint8_t byte, uint8_t attribute) {
    if (shown_character(byte, attribute) == U' ') return 0x100 | (attribute & 0x70);
    return attribute & 0x7F;
}

// Whether row `row` of `s` holds a colour that no other row holds.
bool holds_unique_colour(const pc::Screen& s, int row) {
    bool elsewhere[0x180] = {};
    for (int r = 0; r < pc::kTextRows; ++r) {
        if (r == row) continue;
        for (int col = 0; col < pc::kTextColumns; ++col) {
            elsewhere[colour_of(s.cells[r][col * 2], s.cells[r][col * 2 + 1])] = true;
        }
    }
    for (int col = 0; col < pc::kTextColumns; ++col) {
        if (!elsewhere[colour_of(s.cells[row][col * 2], s.cells[row][col * 2 + 1])]) return true;
    }
    return false;
}

bool same_colours(const pc::Screen& a, const pc::Screen& b, int row) {
    for (int col = 0; col < pc::kTextColumns; ++col) {
        if (a.cells[row][col * 2 + 1] != b.cells[row][col * 2 + 1]) return false;
    }
    return true;
}

// A row that kept its text, changed its colours and now stands out.
bool newly_highlighted(const pc::Screen& before, const pc::Screen& after, int row, const std::string& text) {
    return before.text && trimmed_text_row(before, row) == text && !same_colours(before, after, row) &&
           holds_unique_colour(after, row);
}

}  // namespace

std::vector<std::string> screen_news(const pc::Screen& before, const pc::Screen& after) {
    std::vector<std::string> news;
    if (!after.text) return news;
    std::set<std::string> seen;
    if (before.text) {
        for (int row = 0; row < pc::kTextRows; ++row) seen.insert(told_row(before, row));
    }
    for (int row = 0; row < pc::kTextRows && static_cast<int>(news.size()) < kMaxNewsRows; ++row) {
        const std::string told = told_row(after, row);
        if (told.empty()) continue;
        if (seen.count(told) == 0 || newly_highlighted(before, after, row, trimmed_text_row(after, row))) {
            news.push_back(told);
        }
    }
    return news;
}

std::vector<std::string> highlight_news(const pc::Screen& before, const pc::Screen& after) {
    std::vector<std::string> news;
    if (!after.text || !before.text || !same_text(before, after)) return news;
    for (int row = 0; row < pc::kTextRows && static_cast<int>(news.size()) < kMaxNewsRows; ++row) {
        const std::string text = trimmed_text_row(after, row);
        if (!told_row(after, row).empty() && newly_highlighted(before, after, row, text)) news.push_back(text);
    }
    return news;
}

bool same_text(const pc::Screen& a, const pc::Screen& b) {
    if (a.text != b.text) return false;
    if (!a.text) return true;
    for (int row = 0; row < pc::kTextRows; ++row) {
        if (std::memcmp(a.cells[row], b.cells[row], pc::kTextRowBytes) == 0) continue;
        if (trimmed_text_row(a, row) != trimmed_text_row(b, row)) return false;
    }
    return true;
}

}  // namespace host
