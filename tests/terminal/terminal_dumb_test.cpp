// A dumb terminal (TERM=dumb, as a braille display or an editor's shell buffer has it) on a
// pseudo terminal: each new or changed text screen comes as lines of text, with no escape
// sequence at all, and keys work without a line end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using termtest::PtyTerminal;

// What the dumb terminal writes for a screen: its rows as they show, up to the last that is
// not empty.
std::string screen_lines(const pctest::Shot& shot) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(shot.shown_row(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

// The output as lines end in it once the terminal's CR LF is read as a line end.
std::string lines_of(std::string out) {
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A dumb terminal in a UTF-8 locale, the terminal display asked for.
const std::vector<std::string> kDumbTerminal = {"TERM=dumb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PC_DISPLAY=terminal"};

class DumbTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = pctest::lektor_folder();
    }
    pctest::Shot reference(const std::string& keys, const std::string& program, const std::vector<std::string>& args,
                           const std::string& shot) {
        pctest::RunResult r = pctest::run_pcrun({"--keys", keys}, program, args, dir_, false);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        return pctest::read_shot(dir_ + "/" + shot);
    }
    // Waits until the output holds `part` after `from`; where it ends, or npos.
    size_t wait_after(PtyTerminal& term, size_t from, const std::string& part) {
        size_t found = std::string::npos;
        term.wait_for(
            [&](const std::string& o) {
                const std::string text = lines_of(o);
                const size_t at = text.find(part, from);
                if (at != std::string::npos) found = at + part.size();
                return at != std::string::npos;
            },
            20s);
        return found;
    }
    std::string dir_;
};

// lektor's first page, then Down: the page moved by a line, as pcrun's screenshots show them.
TEST_F(DumbTerminal, LektorWritesEachScreenAsLines) {
    const std::string first = screen_lines(reference("shot:a.json Esc", "lektor", {"text01.tp"}, "a.json"));
    const std::string down = screen_lines(reference("Down shot:b.json Esc", "lektor", {"text01.tp"}, "b.json"));
    ASSERT_NE(first, down);
    PtyTerminal term;
    ASSERT_TRUE(term.start({pctest::bin_dir() + "/lektor", "text01.tp"}, dir_,
                           kDumbTerminal));
    const size_t after_first = wait_after(term, 0, first);
    ASSERT_NE(after_first, std::string::npos) << lines_of(term.output());
    term.write("\x1b[B");
    const size_t after_down = wait_after(term, after_first, "\n" + down);
    ASSERT_NE(after_down, std::string::npos) << lines_of(term.output()).substr(after_first);
    term.write("\x1b");
    EXPECT_EQ(term.wait_for_end(10s), 0) << "Esc did not reach lektor";
    const std::string out = term.output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "an escape sequence was sent to a dumb terminal";
    // Nothing comes between the screens but the empty line that parts them; lektor's last
    // screen is empty, and no printout of it follows.
    EXPECT_EQ(lines_of(out).substr(after_first), "\n" + down);
}

// The menu's Down changes only colours: the row the highlight moved onto is written, the row
// it left is not; the screen the menu leaves at its end comes once, in place of the printout
// at the end. In the C locale the characters it lacks are written as the nearest ASCII ones.
TEST_F(DumbTerminal, MenuHighlightIsWrittenAndTheLocaleIsKept) {
    const pctest::Shot menu = reference("shot:menu.json Esc", "tutormenu", {}, "menu.json");
    const pctest::Shot down = reference("Down shot:down.json Esc", "tutormenu", {}, "down.json");
    const std::string highlighted = down.shown_row(11);
    ASSERT_NE(highlighted.find("Podstawy programowania w Turbo Pascalu"), std::string::npos) << highlighted;
    PtyTerminal term;
    ASSERT_TRUE(term.start({pctest::bin_dir() + "/tutormenu"}, dir_,
                           kDumbTerminal));
    const size_t after_menu = wait_after(term, 0, screen_lines(menu));
    ASSERT_NE(after_menu, std::string::npos) << lines_of(term.output());
    term.write("\x1b[B");
    const size_t after_down = wait_after(term, after_menu, "\n" + highlighted + "\n");
    ASSERT_NE(after_down, std::string::npos) << lines_of(term.output()).substr(after_menu);
    EXPECT_EQ(lines_of(term.output()).substr(after_menu), "\n" + highlighted + "\n");
    term.write("\x1b");
    EXPECT_EQ(term.wait_for_end(10s), 0);
    const std::string out = lines_of(term.output());
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(count_of(out, "pcrevival i opisy j"), 1u) << out.substr(after_down);

    PtyTerminal ascii;
    ASSERT_TRUE(ascii.start({pctest::bin_dir() + "/tutormenu"}, dir_, {"TERM=dumb", "LC_ALL=C", "PC_DISPLAY=terminal"}));
    ASSERT_NE(wait_after(ascii, 0, "Podstawy programowania w Turbo Pascalu"), std::string::npos)
        << lines_of(ascii.output());
    ascii.write("\x1b");
    EXPECT_EQ(ascii.wait_for_end(10s), 0);
    const std::string bytes = ascii.output();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_NE(bytes.find("        +=========================+TEMATY+====="), std::string::npos) << bytes;
}

// At meshview's prompt the screen ends at the cursor: what is typed follows on the same line,
// as a terminal echoes it, and Backspace takes it off again; the picture that follows is told
// in a line of its own.
TEST_F(DumbTerminal, TypingAtAPromptIsWrittenAsTyped) {
    const pctest::Shot prompt = reference("shot:prompt.json Enter", "meshview", {}, "prompt.json");
    std::string lines = screen_lines(prompt);
    ASSERT_EQ(lines.substr(lines.size() - 2), "?\n");
    lines.pop_back();  // the prompt's line stays open
    PtyTerminal term;
    ASSERT_TRUE(term.start({pctest::bin_dir() + "/meshview"}, dir_,
                           kDumbTerminal));
    const size_t after_prompt = wait_after(term, 0, lines);
    ASSERT_NE(after_prompt, std::string::npos) << lines_of(term.output());
    for (const char* key : {"n", "o", "x", "\x7f"}) {
        const size_t before = term.output().size();
        term.write(key);
        term.wait_for([&](const std::string& o) { return o.size() > before; }, 10s);
    }
    term.write("\r");
    EXPECT_EQ(term.wait_for_end(20s), 2) << "meshview opens no file \"no\"";
    const std::string out = lines_of(term.output()).substr(after_prompt);
    EXPECT_EQ(out.substr(0, out.find("Runtime")),
              "nox\b \b\n\n(a picture of 640 x 480 pixels in 16 colours, no text)\n") << out;
    EXPECT_NE(out.find("file not found: no\n"), std::string::npos) << out;
}

}  // namespace
