// The loader's line rule and limits, on small files written for each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "viewer/line_table.h"
#include "viewer/load_text.h"

namespace {

using lektor::LoadStatus;

// Copies by the stored length, not up to a terminator, so returns, line feeds and 0x1A bytes
// inside a slot take part in the comparisons. `n` is not checked and has to lie below kSlotCount.
std::string slot_bytes(int n) {
    const lektor::LineSlot& slot = lektor::line_table[n];
    return std::string(reinterpret_cast<const char*>(slot.bytes), slot.length);
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

struct LoadCase {
    const char* name;
    std::string file;
    LoadStatus status;
    // In each complete case below this is one more than the number of filled slots: "one" fills
    // slot 1 and gives 2.
    int line_count;
    // Expected slots from slot 1 on; for a complete load every later slot must be empty.
    std::vector<std::string> slots;
};

// A line end is stored at the head of the slot that follows it, so "one\r\ntwo" gives "one" and
// "\r\ntwo". A slot holds at most 80 bytes: slot 1 can keep 80 of text, a later one 78 after its
// two line-end bytes. A tab is cut by the same limit: after 76 letters only 4 of its 7 blanks fit,
// and the "b" behind it is dropped.
std::vector<LoadCase> load_cases() {
    const std::string letters100 = repeat("abcdefghij", 10);
    const std::string letters80 = letters100.substr(0, 80);
    return {
        {"three_lines_ended", "one\r\ntwo\r\nthree\r\n", LoadStatus::complete, 5,
         {"one", "\r\ntwo", "\r\nthree", "\r\n"}},
        {"three_lines_unended", "one\r\ntwo\r\nthree", LoadStatus::complete, 4,
         {"one", "\r\ntwo", "\r\nthree"}},
        {"one_line_unended", "one", LoadStatus::complete, 2, {"one"}},
        {"two_lines_ended", "one\r\ntwo\r\n", LoadStatus::complete, 4, {"one", "\r\ntwo", "\r\n"}},
        {"long_second_line_cut_to_78", "one\r\n" + letters100 + "\r\nthree\r\n",
         LoadStatus::complete, 5, {"one", "\r\n" + letters100.substr(0, 78), "\r\nthree", "\r\n"}},
        {"first_line_keeps_80", letters100 + "\r\nx", LoadStatus::complete, 3,
         {letters80, "\r\nx"}},
        {"tab_is_seven_blanks", "\tone\r\n", LoadStatus::complete, 3, {"       one", "\r\n"}},
        {"two_tabs", "\t\tx", LoadStatus::complete, 2, {std::string(14, ' ') + "x"}},
        {"tab_past_the_room_is_cut", std::string(76, 'a') + "\tb", LoadStatus::complete, 2,
         {std::string(76, 'a') + "    "}},
        {"eof_mark_in_the_middle", "one\r\ntw\x1Ao\r\nthree\r\n", LoadStatus::complete, 3,
         {"one", "\r\ntw"}},
        {"eof_mark_first_is_stored", "\x1A" "abc\r\n", LoadStatus::complete, 3,
         {"\x1A" "abc", "\r\n"}},
        {"empty_file", "", LoadStatus::complete, 2, {"\x1A"}},
        {"lf_only_is_one_line", repeat("line\n", 20), LoadStatus::complete, 2,
         {repeat("line\n", 20).substr(0, 80)}},
        {"lone_cr_ends_a_line", "a\rb\rc", LoadStatus::complete, 4, {"a", "\rb", "\rc"}},
        {"leading_empty_line", "\r\nabc\r\n", LoadStatus::complete, 3, {"\r\nabc", "\r\n"}},
        {"empty_line_inside", "a\r\n\r\nb", LoadStatus::complete, 4, {"a", "\r\n", "\r\nb"}},
        {"line_of_megabytes_passed_over", std::string(3 << 20, 'a') + "\tb\r\nc", LoadStatus::complete, 3,
         {std::string(80, 'a'), "\r\nc"}},
        {"mark_far_into_a_full_line", std::string(2 << 20, 'a') + "\x1A\r\nc", LoadStatus::complete, 2,
         {std::string(80, 'a')}},
        {"colour_switches_stored", "\xB0" "abc\xB4" "def\xAF\xB1\xB2", LoadStatus::complete, 2,
         {"\xB0" "abc\xB4" "def\xAF\xB1\xB2"}},
    };
}

class LoadTextTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = pctest::make_temp_dir(); }
    // The missing-file test never closes the text itself and relies on this call; after load() it
    // is a second close.
    void TearDown() override { lektor::close_text(); }

    // The line table is global and outlives a load, so it is cleared first; otherwise slots from a
    // longer earlier case would fail the check for empty later slots. Callers inspect the table
    // and the count after the text is closed.
    LoadStatus load(const std::string& bytes) {
        const std::string path = dir_ + "/text.txt";
        pctest::write_file(path, bytes);
        lektor::clear_lines();
        const LoadStatus status = lektor::read_text(path.c_str());
        lektor::close_text();
        return status;
    }

    std::string dir_;
};

TEST_F(LoadTextTest, LineRuleCases) {
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.name);
        // A wrong status ends the whole test, since the slots would mean little; slot mismatches
        // further down are collected instead.
        ASSERT_EQ(load(c.file), c.status);
        EXPECT_EQ(lektor::line_count, c.line_count);
        EXPECT_EQ(slot_bytes(0), "");
        for (size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ(slot_bytes(static_cast<int>(i) + 1), c.slots[i]) << "slot " << i + 1;
        }
        // Starts just past the expected slots, from slot 3 when two are listed. This catches text
        // stored from beyond an end-of-file mark, such as "three" in the case with the mark in the
        // middle.
        for (int n = static_cast<int>(c.slots.size()) + 1; n < lektor::kSlotCount; ++n) {
            ASSERT_EQ(lektor::line_table[n].length, 0) << "slot " << n;
        }
    }
}

// 777 line ends fill slots 1 to 778, which gives a count of 779; one more line end is refused with
// 780. Text after the last line end joins slot 778, so "tail" leaves the count unchanged.
TEST_F(LoadTextTest, LineEndLimit) {
    struct Limit {
        const char* name;
        std::string file;
        LoadStatus status;
        int line_count;
    };
    const Limit limits[] = {
        {"777_lines_load", repeat("x\r\n", 777), LoadStatus::complete, 779},
        {"777_lines_and_text_load", repeat("x\r\n", 777) + "tail", LoadStatus::complete, 779},
        {"778_lines_refused", repeat("x\r\n", 778), LoadStatus::too_large, 780},
        {"778_lines_and_text_refused", repeat("x\r\n", 778) + "more text\r\n",
         LoadStatus::too_large, 780},
        // The first byte is read, never looked at, so a leading return is not a line end.
        {"778_bare_returns_load", std::string(778, '\r'), LoadStatus::complete, 779},
        {"779_bare_returns_refused", std::string(779, '\r'), LoadStatus::too_large, 780},
    };
    for (const Limit& c : limits) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load(c.file), c.status);
        EXPECT_EQ(lektor::line_count, c.line_count);
        // Holds for refused files too: the load stops before anything is stored in the last slot.
        EXPECT_EQ(lektor::line_table[lektor::kLastSlot].length, 0);
    }
    // Loaded again because the loop's last case left a refused file's lines in the table.
    load(repeat("x\r\n", 777));
    EXPECT_EQ(slot_bytes(777), "\r\nx");
    EXPECT_EQ(slot_bytes(778), "\r\n");
}

TEST_F(LoadTextTest, MissingFileFailsWithFileNotFound) {
    lektor::clear_lines();
    EXPECT_EQ(lektor::read_text((dir_ + "/absent.txt").c_str()), LoadStatus::failed);
    EXPECT_EQ(lektor::load_error, pc::kFileNotFound);
    // Same missing file, but here the folder is absent as well, which has to give a different
    // error code from the one left by the first call.
    EXPECT_EQ(lektor::read_text((dir_ + "/no/such/dir/x.txt").c_str()), LoadStatus::failed);
    EXPECT_EQ(lektor::load_error, pc::kPathNotFound);
}

}  // namespace
