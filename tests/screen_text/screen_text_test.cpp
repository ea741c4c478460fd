// The text of a text screen as one function gives it to the end of a program, the window's
// copy and the page: the code page's characters, hidden text blank, blanks at row ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/last_screen.h"
#include "host/screen_news.h"
#include "host/screen_text.h"
#include "tests/support/pcrun_test.h"
#include "pc/model/codepage.h"
#include "pc/model/font.h"

namespace {

std::unique_ptr<pc::Screen> blank_screen() {
    auto s = std::make_unique<pc::Screen>();
    for (auto& row : s->cells) {
        for (int col = 0; col < pc::kTextColumns; ++col) {
            row[col * 2] = ' ';
            row[col * 2 + 1] = 0x07;
        }
    }
    return s;
}

void put(pc::Screen& s, int row, int col, const std::string& bytes, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        s.cells[row][(col + static_cast<int>(i)) * 2] = static_cast<uint8_t>(bytes[i]);
        s.cells[row][(col + static_cast<int>(i)) * 2 + 1] = attribute;
    }
}

TEST(ScreenText, CellsShowTheirCodePageCharacterAndHiddenTextIsBlank) {
    struct Case {
        uint8_t byte, attribute;
        char32_t shown;
    } cases[] = {
        {'A', 0x07, U'A'},
        {0x9C, 0x1F, U'Ł'},     // the Polish letters at their code-page places
        {0xC4, 0x07, U'─'},
        {0x01, 0x07, U'☺'},     // the control range shows pictures
        {0x00, 0x07, U' '},     // byte 00h shows as a blank
        {'2', 0x00, U' '},      // black on black
        {'2', 0x77, U' '},      // grey on grey
        {'2', 0xF7, U' '},      // the blink bit is no colour: grey on grey
        {'2', 0x08, U'2'},      // dark grey on black shows
        {'2', 0x70, U'2'},      // black on grey shows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::shown_character(c.byte, c.attribute), c.shown)
            << "byte " << int(c.byte) << " attribute " << int(c.attribute);
    }
}

// Every character of the code page has an ASCII stand-in, frames and Polish letters near ones.
TEST(ScreenText, AsciiStandIns) {
    const std::pair<char32_t, char> cases[] = {
        {U'A', 'A'}, {U'─', '-'}, {U'═', '='}, {U'║', '|'}, {U'╔', '+'}, {U'╣', '+'}, {U'▓', '#'},
        {U'↑', '^'}, {U'▼', 'v'}, {U'Ł', 'L'}, {U'ż', 'z'}, {U'ó', 'o'}, {U'\u00A0', ' '}, {U'☺', '?'},
    };
    for (const auto& [c, ascii] : cases) EXPECT_EQ(host::ascii_character(c), ascii) << static_cast<uint32_t>(c);
    for (int b = 0; b < 256; ++b) {
        const char a = host::ascii_character(pc::codepage_unicode[b]);
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
    }
}

TEST(ScreenText, RowsAreUtf8WithTheirBlanksAndTheScreenIsTrimmed) {
    auto s = blank_screen();
    put(*s, 0, 0, "2", 0x00);                        // a parked number, hidden
    put(*s, 3, 2, "za\x9C\xA2\x9E\x91", 0x1E);       // "zaŁóśę" in the programs' code page
    put(*s, 24, 79, "x");
    EXPECT_EQ(host::text_row(*s, 3), "  zaŁóśę" + std::string(72, ' '));
    EXPECT_EQ(host::trimmed_text_row(*s, 3), "  zaŁóśę");
    EXPECT_EQ(host::trimmed_text_row(*s, 0), "");
    EXPECT_EQ(host::text_row(*s, 25), "");
    const std::string all = host::text_screen(*s);
    EXPECT_EQ(all, "\n\n\n  zaŁóśę\n" + std::string(20, '\n') + std::string(79, ' ') + "x\n");

    s->text = false;
    EXPECT_EQ(host::text_screen(*s), "");
}

TEST(ScreenText, TheLastScreenShowsNoHiddenText) {
    auto s = blank_screen();
    put(*s, 0, 0, "2", 0x00);
    s->cursor.row = 0;
    EXPECT_EQ(host::last_text_screen(*s), "");
    put(*s, 1, 0, "Koniec");
    s->cursor.row = 3;
    EXPECT_EQ(host::last_text_screen(*s), "\nKoniec\n");
}

// The menu parks its item number black on black in the top-left corner: a run that ends
// there prints nothing of it into the shell.
TEST(ScreenText, AMenuEndedWhileWaitingLeavesNoParkedNumber) {
    pctest::RunResult r = pctest::run_pcrun({"--keys", "Down"}, "tutormenu", {}, "", false);
    EXPECT_EQ(r.exit_code, 124) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, "") << r.stderr_text;
}

// A screen as a .json screenshot of pcrun holds it.
std::unique_ptr<pc::Screen> screen_of(const pctest::Shot& shot) {
    auto s = blank_screen();
    for (int row = 1; row <= pc::kTextRows; ++row) {
        for (int col = 1; col <= pc::kTextColumns; ++col) {
            const int byte = pc::codepage_byte(shot.ch(col, row));
            s->cells[row - 1][(col - 1) * 2] = static_cast<uint8_t>(byte < 0 ? 0 : byte);
            s->cells[row - 1][(col - 1) * 2 + 1] = shot.attr(col, row);
        }
    }
    return s;
}

// What a key brought, on the programs' own screens: the menu's Down tells the item the
// highlight moved onto (not the row it left, nor the parked number); lektor's Down the line
// that scrolled in; lektor's first page, a new screen, its first 20 rows; no change, nothing.
TEST(ScreenNews, AKeyTellsWhatItBrought) {
    const std::string dir = pctest::make_temp_dir();
    pctest::RunResult r = pctest::run_pcrun({"--keys", "shot:menu.json Down shot:down.json Enter shot:lektor.json "
                                             "Down shot:lektor2.json Esc Esc"},
                                            "tutormenu", {}, dir, false);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    auto menu = screen_of(pctest::read_shot(dir + "/menu.json"));
    auto down = screen_of(pctest::read_shot(dir + "/down.json"));
    auto lektor = screen_of(pctest::read_shot(dir + "/lektor.json"));
    auto lektor2 = screen_of(pctest::read_shot(dir + "/lektor2.json"));

    EXPECT_EQ(host::screen_news(*menu, *down), std::vector<std::string>{"Podstawy programowania w Turbo Pascalu"});
    EXPECT_EQ(host::highlight_news(*menu, *down), std::vector<std::string>{"        ║          Podstawy programowania w Turbo Pascalu            ║"});
    EXPECT_TRUE(host::same_text(*menu, *down));
    EXPECT_TRUE(host::screen_news(*menu, *menu).empty());

    const std::vector<std::string> page = host::screen_news(*down, *lektor);
    ASSERT_EQ(page.size(), static_cast<size_t>(host::kMaxNewsRows));
    EXPECT_EQ(page[0].rfind("Plik:text0", 0), 0u) << page[0];
    EXPECT_TRUE(host::highlight_news(*down, *lektor).empty());

    const std::vector<std::string> scrolled = host::screen_news(*lektor, *lektor2);
    ASSERT_EQ(scrolled.size(), 1u);
    const std::string came_in = host::trimmed_text_row(*lektor2, 23);
    EXPECT_EQ(scrolled[0], came_in.substr(came_in.find_first_not_of(' ')));
    EXPECT_FALSE(host::same_text(*lektor, *lektor2));

    lektor2->text = false;
    EXPECT_TRUE(host::screen_news(*lektor, *lektor2).empty());
}

}  // namespace
