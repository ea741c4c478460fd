// A text screen as a test expects it, built cell by cell, and its comparison with a shot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host/utf8.h"
#include "tests/support/pcrun_test.h"

namespace pctest {

// Columns and rows are 1-based in the calls below, so valid cells run from 1,1 to 80,25.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// The code points of UTF-8 text (a malformed byte becomes U+FFFD).
inline std::u32string utf8_to_u32(const std::string& text) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const host::Utf8Char c = host::decode_utf8(bytes + i, text.size() - i);
        out.push_back(c.status == host::Utf8Char::ok ? c.code_point : U'\uFFFD');
        // Advances by the decoder's length for malformed input too, so the loop ends only if that
        // length is never 0.
        i += c.length;
    }
    return out;
}

class ExpectedScreen {
public:
    // Every cell a blank in `attribute`, as a cleared screen.
    explicit ExpectedScreen(uint8_t attribute)
        : chars_(kScreenRows, std::u32string(kScreenColumns, U' ')),
          attrs_(kScreenRows, std::vector<uint8_t>(kScreenColumns, attribute)) {}

    // Code-page bytes from (column, row), 1-based, without wrapping.
    void put(int column, int row, const std::string& bytes, uint8_t attribute) {
        // Converting to code points first keeps one cell per character: 9Ch (Ł) is two bytes in
        // UTF-8 but must move the column by one.
        const std::u32string text = utf8_to_u32(cp_to_utf8(bytes));
        for (size_t i = 0; i < text.size(); ++i) {
            set(column + static_cast<int>(i), row, text[i], attribute);
        }
    }
    void blanks(int column, int row, int count, uint8_t attribute) {
        // A count of 0 writes nothing; a negative one would turn into a huge size_t, so callers
        // must keep it at 0 or above.
        put(column, row, std::string(static_cast<size_t>(count), ' '), attribute);
    }
    void set(int column, int row, char32_t ch, uint8_t attribute) {
        // A failed ASSERT returns from this call only: put() goes on, so text starting at column
        // 79 with four characters writes two cells and fails twice.
        ASSERT_TRUE(column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows)
            << "cell " << column << "," << row;
        chars_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = ch;
        attrs_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = attribute;
    }
    // Unlike set(), the readers check no range; column or row 0 would index far outside the
    // vectors.
    char32_t ch(int column, int row) const {
        return chars_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    }
    uint8_t attr(int column, int row) const {
        return attrs_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    }

private:
    // Both grids are indexed row first, from 0: cell 80,25 is [24][79].
    std::vector<std::u32string> chars_;
    std::vector<std::vector<uint8_t>> attrs_;
};

// Every cell of the shot against the expected screen; the first differences are listed.
inline void expect_screen(const Shot& shot, const ExpectedScreen& expected) {
    ASSERT_TRUE(shot.text) << "not a text mode";
    ASSERT_EQ(shot.rows.size(), static_cast<size_t>(kScreenRows));
    std::ostringstream diff;
    int differences = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const char32_t got = shot.ch(column, row);
            const uint8_t got_attr = shot.attr(column, row);
            // Colour counts even under a blank: a space in 03h differs from one in 07h.
            if (got == expected.ch(column, row) && got_attr == expected.attr(column, row)) {
                continue;
            }
            // Every difference is counted, but only the first 12 are written out.
            if (++differences <= 12) {
                // Code points and attributes print in hex; std::dec at the end returns the next
                // cell's position to decimal.
                diff << "  cell " << column << "," << row << ": U+" << std::hex
                     << static_cast<uint32_t>(got) << "/" << static_cast<int>(got_attr)
                     << " expected U+" << static_cast<uint32_t>(expected.ch(column, row)) << "/"
                     << static_cast<int>(expected.attr(column, row)) << std::dec << "\n";
            }
        }
    }
    // EXPECT lets the caller go on to its cursor checks.
    EXPECT_EQ(differences, 0) << "cells differ:\n" << diff.str() << "row 1: " << shot.row_utf8(1);
}

}  // namespace pctest
