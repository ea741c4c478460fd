// lektor end to end through pcrun: the screens cell for cell, the refusals and the exits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/viewer/expected_screen.h"

namespace {

using pctest::ExpectedScreen;

constexpr uint8_t kCleared = 0x07;     // what a fresh program's first clear leaves
constexpr uint8_t kPage = 0x03;        // cyan on black
constexpr uint8_t kStatusText = 0x12;  // green on blue
constexpr uint8_t kStatusBar = 0x13;   // cyan on blue

const std::string kCredit = "Zespol pcrevival, 2026";
const std::string kKeyLine =
    "   \x18\x19 - przewijanie tekstu  \xB3  ESC - koniec  \xB3      ENTER - informacja";
const std::string kMissingName = "B\x9C" "AD: Nie poda\x9C" "es nazwy pliku";
const std::string kTooLarge = "B\x9C" "AD: Plik za duzy, nie moge zmiescic go w pamieci";

std::string join_lines(const std::vector<std::string>& lines, bool last_line_end) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || last_line_end) out += "\r\n";
    }
    return out;
}

// 40 lines, the last without a line end, 950 bytes in all.
std::vector<std::string> forty_lines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) {
        std::string line = "Wiersz " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
        const size_t width = i < 40 ? 22 : 14;
        while (line.size() < width) line += static_cast<char>('a' + line.size() % 26);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

// The key line and the status line as draw_status leaves them.
void put_key_line(ExpectedScreen& s) {
    s.blanks(1, 25, 79, kStatusBar);
    s.put(2, 25, kKeyLine, kStatusText);
    s.set(80, 25, U' ', 0x01);
}

void put_status(ExpectedScreen& s, const std::string& status) {
    s.blanks(1, 1, 80, kStatusBar);
    s.put(2, 1, status, kStatusText);
    s.put(57, 1, kCredit, kStatusBar);
    put_key_line(s);
}

// A plain line padded with blanks in cyan to column `width`: 79 for slot 1, whose bytes
// carry no line end, 77 for the others.
void put_line(ExpectedScreen& s, int row, const std::string& text, int width) {
    s.put(1, row, text, kPage);
    s.blanks(1 + static_cast<int>(text.size()), row, width - static_cast<int>(text.size()), kPage);
}

// The page of plain lines for `top_line`, drawn on a screen whose earlier pages all held
// plain lines of at most 77 characters.
void put_page(ExpectedScreen& s, const std::vector<std::string>& lines, int top_line) {
    if (top_line != 1) put_line(s, 2, std::string(79, ' '), 79);  // left by the first page
    for (int i = 0; i < 23; ++i) {
        const int slot = top_line + i;
        put_line(s, 2 + i, lines[static_cast<size_t>(slot - 1)], slot == 1 ? 79 : 77);
    }
}

ExpectedScreen lektor_screen(const std::vector<std::string>& lines, int top_line,
                             const std::string& status) {
    ExpectedScreen s(kCleared);
    put_page(s, lines, top_line);
    put_status(s, status);
    return s;
}

void put_box(ExpectedScreen& s) {
    const uint8_t border = 0x24;  // red on green
    s.put(16, 4, "\xDA" + std::string(46, '\xC4') + "\xBF", border);
    for (int row = 5; row <= 13; ++row) {
        s.put(16, row, "\xB3" + std::string(46, ' ') + "\xB3", border);
    }
    s.put(16, 14, "\xC0" + std::string(13, '\xC4') + "\xB4 Nacisnij spacje \xC3" +
                      std::string(14, '\xC4') + "\xD9", border);
    s.put(30, 5, "    VIVEDE 1.0", 0x20);
    s.put(18, 7, "Przegladarka plikow tekstowych", border);
    s.put(18, 8, "dla samouczka jezyka Pascal", border);
    s.put(18, 9, "Napisali: zespol projektu pcrevival", 0x21);
    s.put(18, 11, "Wersja z grudnia 2026", 0x20);
}

void expect_cursor(const pctest::Shot& shot, int column, int row, int start, int end) {
    EXPECT_EQ(shot.cursor_col, column);
    EXPECT_EQ(shot.cursor_row, row);
    EXPECT_EQ(shot.cursor_start, start);
    EXPECT_EQ(shot.cursor_end, end);
}

std::string repeat_keys(const std::string& key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += key + " ";
    return out;
}

class LektorTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = pctest::make_temp_dir(); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    pctest::RunResult run(const std::string& keys, const std::vector<std::string>& args,
                          const std::string& end_shot = "end.json") {
        return pctest::run_pcrun({"--keys", keys, "--shot", path(end_shot)}, "lektor", args,
                                 dir_);
    }

    std::string dir_;
};

TEST_F(LektorTest, ScreensThroughScrollingAndTheBox) {
    const std::vector<std::string> lines = forty_lines();
    pctest::write_file(path("text01.tp"), join_lines(lines, false));
    ASSERT_EQ(pctest::read_file(path("text01.tp")).size(), 950u);

    // 17 moves reach the last page; the rest are refused. P and H move like the arrows.
    const std::string keys = "shot:" + path("start.json") + " " + repeat_keys("Down", 12) +
                             repeat_keys("P", 8) + "shot:" + path("last.json") + " " +
                             repeat_keys("Up", 12) + repeat_keys("H", 8) + "shot:" +
                             path("back.json") + " Enter shot:" + path("box.json") + " Esc";
    const pctest::RunResult r = run(keys, {"text01.tp"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

    const std::string status = "Plik:text01.tp wielkosci:950b na 40 lin";
    const ExpectedScreen start = lektor_screen(lines, 1, status);
    const pctest::Shot start_shot = pctest::read_shot(path("start.json"));
    pctest::expect_screen(start_shot, start);
    expect_cursor(start_shot, 2 + static_cast<int>(kKeyLine.size()), 25, 15, 0);
    EXPECT_FALSE(start_shot.cursor_visible);

    const pctest::Shot last_shot = pctest::read_shot(path("last.json"));
    pctest::expect_screen(last_shot, lektor_screen(lines, 18, status));
    expect_cursor(last_shot, 78, 24, 15, 0);

    pctest::expect_screen(pctest::read_shot(path("back.json")), start);

    ExpectedScreen box = start;
    put_box(box);
    pctest::expect_screen(pctest::read_shot(path("box.json")), box);

    // The Esc that leaves the box ends the program: black on black is in force.
    const pctest::Shot end = pctest::read_shot(path("end.json"));
    pctest::expect_screen(end, ExpectedScreen(0x00));
    expect_cursor(end, 1, 1, 11, 12);
    EXPECT_TRUE(end.cursor_visible);
}

TEST_F(LektorTest, EndScreenKeepsTheColoursInForce) {
    pctest::write_file(path("t.txt"), join_lines(numbered("linia ", 1, 30), true));
    struct Case {
        const char* keys;
        uint8_t attribute;
    } const cases[] = {
        {"Esc", 0x02},               // the key line's green
        {"Down Esc", 0x03},          // the page's cyan
        {"Enter Esc", 0x00},         // black on black after the box
        {"Enter Space Esc", 0x00},   // a space leaves the box and does nothing
        {"Enter Down Esc", 0x03},    // a move after the box
        {"Up Esc", 0x02},            // refused at the top: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const pctest::RunResult r = run(c.keys, {"t.txt"});
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const pctest::Shot end = pctest::read_shot(path("end.json"));
        pctest::expect_screen(end, ExpectedScreen(c.attribute));
        expect_cursor(end, 1, 1, 11, 12);
    }
}

TEST_F(LektorTest, ColourSwitchesAreNotShown) {
    std::vector<std::string> lines = {"naglowek", "\xB0" "abc\xB4" "def", "ghi",
                                      "\xB1" "zielony", "dalej", "\xB2" "b\xB0" "r\xAF" "m"};
    for (const std::string& more : numbered("x", 1, 24)) lines.push_back(more);
    pctest::write_file(path("c.txt"), join_lines(lines, true));
    const pctest::RunResult r = run("shot:" + path("start.json") + " Esc", {"c.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const pctest::Shot shot = pctest::read_shot(path("start.json"));

    ExpectedScreen s(kCleared);
    put_line(s, 2, "naglowek", 79);
    // Two switch bytes: the blanks end two columns short of 77.
    s.put(1, 3, "abc", 0x04);
    s.put(4, 3, "def", kPage);
    s.blanks(7, 3, 69, kPage);
    put_line(s, 4, "ghi", 77);
    s.put(1, 5, "zielony", 0x02);
    s.blanks(8, 5, 69, kPage);
    put_line(s, 6, "dalej", 77);
    s.put(1, 7, "b", 0x01);
    s.put(2, 7, "r", 0x04);
    s.put(3, 7, "m", 0x05);
    s.blanks(4, 7, 71, kPage);
    for (int row = 8; row <= 24; ++row) put_line(s, row, lines[static_cast<size_t>(row) - 2], 77);
    put_status(s, "Plik:c.txt wielkosci:" + std::to_string(pctest::read_file(path("c.txt")).size()) +
                      "b na 31 lin");
    pctest::expect_screen(shot, s);
}

TEST_F(LektorTest, EightyByteFirstLinePushesThePageDown) {
    const std::string first(80, 'L');
    std::vector<std::string> lines = {first};
    for (const std::string& more : numbered("w", 2, 30)) lines.push_back(more);
    pctest::write_file(path("w.txt"), join_lines(lines, false));
    const pctest::RunResult r = run("shot:" + path("start.json") + " Esc", {"w.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

    ExpectedScreen s(kCleared);
    s.put(1, 2, first, kPage);  // row 3 is skipped by the wrap
    for (int slot = 2; slot <= 22; ++slot) put_line(s, slot + 2, lines[static_cast<size_t>(slot - 1)], 77);
    // Slot 23 went to row 25; the key line, drawn after the page, covers it.
    put_status(s, "Plik:w.txt wielkosci:" + std::to_string(pctest::read_file(path("w.txt")).size()) +
                      "b na 30 lin");
    pctest::expect_screen(pctest::read_shot(path("start.json")), s);
}

TEST_F(LektorTest, LeadingEmptyLineAndTheKeyLine) {
    const std::vector<std::string> rest = numbered("e", 2, 30);
    pctest::write_file(path("e.txt"), "\r\n" + join_lines(rest, false));
    const std::string size = std::to_string(pctest::read_file(path("e.txt")).size());
    const pctest::RunResult r =
        run("shot:" + path("start.json") + " Down Up shot:" + path("back.json") + " Esc",
            {"e.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

    // Slot 1 is the line end and "e2": the page starts on row 3, row 2 stays as cleared.
    ExpectedScreen s(kCleared);
    for (int slot = 1; slot <= 22; ++slot) put_line(s, slot + 2, rest[static_cast<size_t>(slot - 1)], 77);
    put_status(s, "Plik:e.txt wielkosci:" + size + "b na 29 lin");
    pctest::expect_screen(pctest::read_shot(path("start.json")), s);

    // Moved down and back: row 2 holds slot 2 of the page before, and slot 23 now covers the
    // key line up to column 77.
    put_line(s, 2, rest[1], 77);
    put_line(s, 25, rest[22], 77);
    pctest::expect_screen(pctest::read_shot(path("back.json")), s);
}

TEST_F(LektorTest, MissingNameIsReportedWithExitZero) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        SCOPED_TRACE(args.size());
        const pctest::RunResult r = run("", args);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.transcript, kMissingName + "\r\n");
        ExpectedScreen s(kCleared);
        s.put(1, 1, kMissingName, 0x0F);
        const pctest::Shot end = pctest::read_shot(path("end.json"));
        pctest::expect_screen(end, s);
        EXPECT_EQ(end.cursor_col, 1);  // the shape is left alone
        EXPECT_EQ(end.cursor_row, 2);
        EXPECT_TRUE(end.cursor_visible);
    }
}

TEST_F(LektorTest, TooLargeFileIsRefusedWithExitOne) {
    for (const std::string& tail : {std::string(), std::string("more text\r\n")}) {
        pctest::write_file(path("big.txt"), join_lines(numbered("x", 1, 778), true) + tail);
        const pctest::RunResult r = run("", {"big.txt"});
        EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
        ExpectedScreen s(kCleared);
        s.put(1, 1, kTooLarge, 0x0F);
        const pctest::Shot end = pctest::read_shot(path("end.json"));
        pctest::expect_screen(end, s);
        EXPECT_EQ(end.cursor_col, 1 + static_cast<int>(kTooLarge.size()));
        EXPECT_EQ(end.cursor_row, 1);
        EXPECT_TRUE(end.cursor_visible);
    }
    // 777 line ends still fit.
    pctest::write_file(path("fits.txt"), join_lines(numbered("x", 1, 777), true));
    const pctest::RunResult r = run("Esc", {"fits.txt"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(r.transcript.find("b na 778 lin"), std::string::npos);
}

TEST_F(LektorTest, MissingFileEndsWithRuntimeError2) {
    const pctest::RunResult r = run("", {"absent.txt"});
    EXPECT_EQ(r.exit_code, 2) << r.stderr_text;
    const pctest::Shot end = pctest::read_shot(path("end.json"));
    EXPECT_EQ(end.row_utf8(1).substr(0, 21), "Runtime error 002 at ");
    EXPECT_EQ(end.row_utf8(1).substr(30, 1), ".");
    // After the end, in words on standard error.
    EXPECT_EQ(r.stderr_text, "lektor: run-time error 2: file not found: absent.txt\n");
}

// What exists but is no regular file ends at once with "access denied", never waiting for a
// FIFO's writer or reading a device without end.
TEST_F(LektorTest, WhatIsNoRegularFileEndsWithRuntimeError5) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    for (const std::string& name : {std::string("/dev/zero"), std::string("fifo"),
                                    std::string("folder")}) {
        SCOPED_TRACE(name);
        const pctest::RunResult r = pctest::run_pcrun(
            {"--timeout", "20", "--shot", path("end.json")}, "lektor", {name}, dir_);
        EXPECT_EQ(r.exit_code, 5) << r.stderr_text;
        EXPECT_EQ(r.transcript.substr(0, 21), "Runtime error 005 at ");
        const pctest::Shot end = pctest::read_shot(path("end.json"));
        EXPECT_EQ(end.row_utf8(1).substr(0, 21), "Runtime error 005 at ");
        EXPECT_EQ(r.stderr_text, "lektor: run-time error 5: access denied: " + name + "\n");
    }
}

TEST_F(LektorTest, ReadOnlyFileLoads) {
    pctest::write_file(path("ro.txt"), join_lines(numbered("r", 1, 5), true));
    ASSERT_EQ(chmod(path("ro.txt").c_str(), 0444), 0);
    const pctest::RunResult r = run("shot:" + path("start.json") + " Esc", {"ro.txt"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const pctest::Shot shot = pctest::read_shot(path("start.json"));
    const std::string status = " Plik:ro.txt wielkosci:20b na 6 lin";
    EXPECT_EQ(shot.row_utf8(1).substr(0, status.size()), status);
}

TEST_F(LektorTest, LongNameIsOpenedWhole) {
    // A relative name of more than 79 bytes: the file under it, not a cut-off name, is shown.
    std::string name;
    std::string folder = dir_;
    for (int i = 0; i < 8; ++i) {
        name += "katalog_" + std::to_string(i) + "/";
        folder = dir_ + "/" + name;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    name += "plik.txt";
    ASSERT_GT(name.size(), 79u);
    pctest::write_file(dir_ + "/" + name, "jeden\r\ndwa\r\n");
    const pctest::RunResult r = run("Esc", {name});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(r.transcript.find("Plik:" + name + " wielkosci:12b na 3 lin"), std::string::npos);
}

}  // namespace
