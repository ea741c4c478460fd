// tutormenu end to end through pcrun: the menu cell for cell, moving the highlight, running
// lektor on each topic and the redraw afterwards, and the two ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/viewer/expected_screen.h"

namespace {

using pctest::ExpectedScreen;

constexpr uint8_t kFirstClear = 0x07;  // the first screen: a fresh program's colours
constexpr uint8_t kRedrawClear = 0x00; // later screens: black on black is in force

const std::string kTitle = "PASCAL - Podstawy programowania";
const std::string kCreditLine =
    "\xA0r\xA2" "d\x92" "a: w\x92" "asne notatki zespo\x92" "u pcrevival i opisy j\x91zyka Pascal";
const std::string kKeyLine =
    " \xB3 \x18\x19 - przesow kursora \xB3 Samouczek Pascala - zespol pcrevival \xB3 22.12.2026 \xB3";

const char* const kItems[6] = {
    "                   Edytor Turbo Pascala                     ",
    "          Podstawy programowania w Turbo Pascalu            ",
    "                   Opis biblioteki CRT                      ",
    "      Pliki, katalogi, liczby losowe, ekran, klawiatura     ",
    "                  Opis biblioteki GRAPH                     ",
    "                         Koniec                             ",
};
const char* const kTopicFiles[5] = {"text02.tp", "text01.tp", "text03.tp", "text04.tp",
                                    "text05.tp"};

std::string repeat_keys(const std::string& key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += key + " ";
    return out;
}

// The menu with `selected` highlighted; `parked` when a key has been handled, which leaves
// the selected number hidden (black on black) at the top-left corner.
ExpectedScreen menu_screen(int selected, uint8_t cleared, bool parked) {
    ExpectedScreen s(cleared);
    const std::string rule(31, '-');
    s.put(25, 3, rule, 0x0E);
    s.put(25, 4, kTitle, 0x0E);
    s.put(25, 5, rule, 0x0E);
    s.put(2, 25, kKeyLine, 0x0F);
    s.put(9, 9, "\xC9" + std::string(25, '\xCD') + "\xB9TEMATY\xCC" + std::string(27, '\xCD') + "\xBB",
          0x0F);
    for (int row = 10; row <= 15; ++row) s.put(9, row, "\xBA" + std::string(60, ' ') + "\xBA", 0x0F);
    s.put(9, 16, "\xC8" + std::string(60, '\xCD') + "\xBC", 0x0F);
    for (int n = 1; n <= 6; ++n) s.put(10, 9 + n, kItems[n - 1], n == selected ? 0x20 : 0x70);
    if (parked) {
        s.put(1, 1, std::to_string(selected), 0x00);
        s.put(2, 1, " ", 0x00);
    }
    return s;
}

ExpectedScreen end_screen() {
    ExpectedScreen s(0x0F);
    s.put(1, 1, kCreditLine, 0x0F);
    return s;
}

int count_of(const std::string& haystack, const std::string& needle) {
    int count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class TutormenuTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = pctest::make_temp_dir(); }

    std::string shot(const std::string& name) const { return dir_ + "/" + name; }

    pctest::RunResult run(const std::string& keys, const std::string& workdir) {
        return pctest::run_pcrun({"--keys", keys, "--shot", shot("end.json")}, "tutormenu", {},
                                 workdir);
    }

    std::string dir_;
};

TEST_F(TutormenuTest, MenuScreenAtTheStart) {
    const pctest::RunResult r = run("shot:" + shot("start.json") + " Esc", dir_);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    for (int i = 0; i < 6; ++i) ASSERT_EQ(std::string(kItems[i]).size(), 60u);
    const pctest::Shot start = pctest::read_shot(shot("start.json"));
    pctest::expect_screen(start, menu_screen(1, kFirstClear, false));
    EXPECT_EQ(start.cursor_col, 70);  // behind the highlighted item
    EXPECT_EQ(start.cursor_row, 10);
}

TEST_F(TutormenuTest, HighlightMovesWithoutWrapping) {
    struct Case {
        std::string keys;
        int selected;
    } const cases[] = {
        {repeat_keys("Down", 5), 6},
        {repeat_keys("Down", 6), 6},
        {repeat_keys("Down", 5) + repeat_keys("Up", 5), 1},
        {repeat_keys("Down", 5) + repeat_keys("Up", 6), 1},
        {"P P P H ", 3},
        {"Left Right Space x ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const pctest::RunResult r = run(c.keys + "shot:" + shot("moved.json") + " Esc", dir_);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const pctest::Shot moved = pctest::read_shot(shot("moved.json"));
        pctest::expect_screen(moved, menu_screen(c.selected, kFirstClear, true));
        EXPECT_EQ(moved.cursor_col, 2);
        EXPECT_EQ(moved.cursor_row, 1);
    }
}

TEST_F(TutormenuTest, RefusedMovesDrawNothing) {
    // A refused move only parks the cursor again, two blanks and the number, once for the 0
    // of the extended key and once for its scan code.
    struct Case {
        std::string before;
        std::string refused;
        std::string parked;
    } const cases[] = {
        {repeat_keys("Down", 5), "Down ", "  6  6"},
        {"Down Up ", "Up ", "  1  1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + c.refused);
        const pctest::RunResult before = run(c.before + "Esc", dir_);
        const pctest::RunResult after = run(c.before + c.refused + "Esc", dir_);
        ASSERT_EQ(before.exit_code, 0);
        ASSERT_EQ(after.exit_code, 0);
        const size_t end = before.transcript.rfind("  ");  // the park of the Esc
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(after.transcript, before.transcript.substr(0, end) + c.parked +
                                        before.transcript.substr(end));
    }
}

TEST_F(TutormenuTest, EnterRunsLektorOnTheTopicAndRedrawsTheMenu) {
    for (int item = 1; item <= 5; ++item) {
        SCOPED_TRACE(item);
        const std::string file = kTopicFiles[item - 1];
        const std::string keys = repeat_keys("Down", item - 1) + "Enter shot:" +
                                 shot("child.json") + " Esc shot:" + shot("back.json") + " Esc";
        const pctest::RunResult r = run(keys, pctest::bin_dir());
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

        // lektor shows the topic: its status line counts the file's lines (one more than its
        // carriage returns, as every line ends in CR LF).
        const std::string bytes = pctest::read_file(pctest::bin_dir() + "/" + file);
        const int lines = count_of(bytes, "\r") + 1;
        const std::string status = " Plik:" + file + " wielkosci:" +
                                   std::to_string(bytes.size()) + "b na " +
                                   std::to_string(lines) + " lin";
        const pctest::Shot child = pctest::read_shot(shot("child.json"));
        EXPECT_EQ(child.row_utf8(1).substr(0, status.size()), status);
        EXPECT_LT(lines, 778);

        pctest::expect_screen(pctest::read_shot(shot("back.json")),
                              menu_screen(item, kRedrawClear, true));
        EXPECT_EQ(count_of(r.transcript, kTitle), 2);
    }
}

TEST_F(TutormenuTest, RunsFromAnyFolderAndNeverStartsALektorFoundThere) {
    // A "lektor" in the folder the menu is started from must not run: the menu's own lektor
    // does, on the topic from the menu's folder.
    const std::string planted = dir_ + "/lektor";
    pctest::write_file(planted, "#!/bin/sh\ntouch " + dir_ + "/planted-ran\n");
    std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
    const pctest::RunResult r = run("Enter shot:" + shot("child.json") + " Esc Esc", dir_);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/planted-ran"));
    const pctest::Shot child = pctest::read_shot(shot("child.json"));
    EXPECT_EQ(child.row_utf8(1).substr(0, 15), " Plik:text02.tp");
}

TEST_F(TutormenuTest, MissingViewerOrTopicGivesARedrawAndANoteAfterTheEnd) {
    // Copies of the menu in folders of their own: one without lektor (started from a folder
    // that has one), one with lektor but without the topic files, one with a lektor that is
    // no program; Enter twice in each.
    namespace fs = std::filesystem;
    const std::string no_viewer = dir_ + "/no_viewer";
    const std::string no_topic = dir_ + "/no_topic";
    fs::create_directory(no_viewer);
    fs::create_directory(no_topic);
    fs::copy_file(pctest::bin_dir() + "/tutormenu", no_viewer + "/tutormenu");
    fs::copy_file(pctest::bin_dir() + "/tutormenu", no_topic + "/tutormenu");
    fs::copy_file(pctest::bin_dir() + "/lektor", no_topic + "/lektor");
    fs::copy_file(pctest::bin_dir() + "/lektor", dir_ + "/lektor");
    // A lektor that is there but no program (a broken copy): it cannot run either.
    const std::string bad_viewer = dir_ + "/bad_viewer";
    fs::create_directory(bad_viewer);
    fs::copy_file(pctest::bin_dir() + "/tutormenu", bad_viewer + "/tutormenu");
    pctest::write_file(bad_viewer + "/lektor", "not a program");
    fs::permissions(bad_viewer + "/lektor", fs::perms::owner_all);

    struct Case {
        std::string folder;
        std::string note;  // on standard error after the end
    } const cases[] = {
        {no_viewer, "tutormenu: cannot start lektor.exe: looked for " + no_viewer +
                        "/lektor.exe and " + no_viewer + "/lektor: no such file\n"},
        {no_topic, "lektor: run-time error 2: file not found: text01.tp\n"},
        {bad_viewer, "tutormenu: cannot start lektor.exe: " + bad_viewer +
                         "/lektor: not a program this system can run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const pctest::RunResult r = pctest::run_pcrun(
            {"--keys", "Down Enter Enter shot:" + shot("after.json") + " Esc"},
            c.folder + "/tutormenu",
            {}, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        pctest::expect_screen(pctest::read_shot(shot("after.json")),
                              menu_screen(2, kRedrawClear, true));
        EXPECT_EQ(count_of(r.transcript, kTitle), 3);
        EXPECT_EQ(r.stderr_text, c.note);  // once, though it failed twice
    }
}

TEST_F(TutormenuTest, EscAndKoniecEndTheSameWay) {
    for (const std::string& keys : {std::string("Esc"), repeat_keys("Down", 5) + "Enter"}) {
        SCOPED_TRACE(keys);
        const pctest::RunResult r = run(keys, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const pctest::Shot end = pctest::read_shot(shot("end.json"));
        pctest::expect_screen(end, end_screen());
        EXPECT_EQ(end.cursor_col, 1);
        EXPECT_EQ(end.cursor_row, 2);
        EXPECT_EQ(r.transcript.substr(r.transcript.size() - kCreditLine.size() - 2),
                  kCreditLine + "\r\n");
        // The credit is spelt in Polish, in letters the code page has.
        std::string credit = end.row_utf8(1);
        credit.erase(credit.find_last_not_of(' ') + 1);
        EXPECT_EQ(credit, "\u0179r\u00f3d\u0142a: w\u0142asne notatki zespo\u0142u pcrevival i opisy j\u0119zyka Pascal");
    }
}

}  // namespace
