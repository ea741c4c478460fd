#include "host/screen_news.h"

#include <cstring>
#include <set>

#include "host/screen_text.h"

namespace host {
namespace {

std::string strip_front(const std::string& row) {
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : row.substr(first);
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
        for (int row = 0; row < pc::kTextRows; ++row) seen.insert(strip_front(trimmed_text_row(before, row)));
    }
    for (int row = 0; row < pc::kTextRows && static_cast<int>(news.size()) < kMaxNewsRows; ++row) {
        const std::string text = trimmed_text_row(after, row);
        const std::string told = strip_front(text);
        if (told.empty()) continue;
        if (seen.count(told) == 0 || newly_highlighted(before, after, row, text)) news.push_back(told);
    }
    return news;
}

std::vector<std::string> highlight_news(const pc::Screen& before, const pc::Screen& after) {
    std::vector<std::string> news;
    if (!after.text || !before.text || !same_text(before, after)) return news;
    for (int row = 0; row < pc::kTextRows && static_cast<int>(news.size()) < kMaxNewsRows; ++row) {
        const std::string text = trimmed_text_row(after, row);
        if (!strip_front(text).empty() && newly_highlighted(before, after, row, text)) news.push_back(text);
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
