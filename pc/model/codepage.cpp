#include "pc/model/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc {
namespace {

// (code point, byte) of bytes 01h..FFh (00h shows as a space but is never typed), sorted by
// code point; were two bytes to show the same character, the lower one would be found.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 255>;

ReverseTable make_reverse_table() {
    ReverseTable table{};
    for (int b = 1; b < 256; ++b) {
        table[static_cast<size_t>(b - 1)] = {codepage_unicode[b], static_cast<uint8_t>(b)};
    }
    std::sort(table.begin(), table.end());
    return table;
}

}  // namespace

int codepage_byte(char32_t code_point) {
    static const ReverseTable table = make_reverse_table();
    const auto at = std::lower_bound(table.begin(), table.end(), code_point,
                                     [](const auto& entry, char32_t c) { return entry.first < c; });
    if (at == table.end() || at->first != code_point) return -1;
    return at->second;
}

}  // namespace pc
