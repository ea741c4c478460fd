// The text console and the DOS standard output: output rules, colours, keys, line input,
// the transcript and the run-time error report.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "machine_fixture.h"
#include "pc/model/display.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/model/keys.h"

namespace {

// Everything written to the console lands in this file, as a host would receive it.
int transcript_file() {
    // The static's initialiser runs once, so a single descriptor and a single environment setting
    // serve the whole process; later calls only return the descriptor.
    static const int fd = [] {
        int f = memfd_create("transcript", 0);
        struct stat st{};
        fstat(f, &st);
        // Written as descriptor:device:inode in decimal. Device and inode identify the file
        // itself, so the name can be told from another file that happens to hold the same
        // descriptor number.
        const std::string name = std::to_string(f) + ":" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        setenv("PC_TRANSCRIPT_FD", name.c_str(), 1);
        return f;
    }();
    return fd;
}
// Initialising this at namespace scope forces the call before main, so the variable is set before
// a test body runs.
const int kTranscript = transcript_file();

// `start` must be an end offset taken earlier; a value beyond the end would make the difference
// negative and the cast to size_t huge. The seek leaves the file offset at the end, and pread does
// not move it, so reading back here cannot make later output overwrite earlier bytes.
std::string transcript_since(off_t start) {
    off_t end = lseek(kTranscript, 0, SEEK_END);
    std::string s(static_cast<size_t>(end - start), '\0');
    if (!s.empty()) {
        EXPECT_EQ(pread(kTranscript, s.data(), s.size(), start), end - start);
    }
    return s;
}

class ConsoleTest : public MachineTest {
protected:
    // Later checks count on grey on black: GlyphsKeepTheirBytesAndTheColoursInForce clears before
    // it picks colours and expects 07h in an untouched cell. The drain has to loop because an
    // extended key takes two reads, and one of them may be left over.
    void SetUp() override {
        MachineTest::SetUp();
        pc::console_text_color(7);
        pc::console_background(0);
        while (pc::console_key_pressed()) pc::console_read_key();  // a half-read key
    }
    // Columns and rows count from 1, and a cell is two bytes, the character and then its
    // attribute. Nothing checks the range, so callers keep to 1..80 and 1..25.
    uint8_t ch(int column, int row) const { return m->text_memory[(row - 1) * pc::kTextRowBytes + (column - 1) * 2]; }
    uint8_t attr(int column, int row) const {
        return m->text_memory[(row - 1) * pc::kTextRowBytes + (column - 1) * 2 + 1];
    }
    // Passing the length lets zero bytes through, which the tests of control bytes as glyphs need.
    void write(const std::string& s) { pc::console_write(s.data(), s.size()); }
};

TEST_F(ConsoleTest, OutputRules) {
    struct Case {
        const char* name;
        int column, row;  // where the cursor stands before
        std::string bytes;
        int end_column, end_row;
        bool scrolled;
        uint32_t bells;
    };
    // The wrap happens as soon as column 80 is written, not at the next character: 80 dashes from
    // column 1 of row 24 already leave the cursor at column 1 of row 25. Only a move down from row
    // 25 scrolls.
    const Case cases[] = {
        {"13 in column 1", 1, 5, "\r", 1, 5, false, 0},
        {"13 elsewhere", 40, 5, "\r", 1, 5, false, 0},
        {"10 keeps the column", 40, 5, "\n", 40, 6, false, 0},
        {"10 from row 25 scrolls", 40, 25, "\n", 40, 25, true, 0},
        {"8 in column 1 stays", 1, 5, "\b", 1, 5, false, 0},
        {"8 elsewhere", 40, 5, "\b", 39, 5, false, 0},
        {"7 rings and stays", 40, 5, "\a", 40, 5, false, 1},
        {"a glyph moves right", 40, 5, "x", 41, 5, false, 0},
        {"after column 80 the next row", 80, 5, "x", 1, 6, false, 0},
        {"a full row wraps without scrolling", 1, 24, std::string(pc::kTextColumns, '-'), 1, 25, false, 0},
        {"after column 80 of row 25 a scroll", 80, 25, "x", 1, 25, true, 0},
        {"other control bytes are glyphs", 1, 5, std::string("\x1A\x18\x00", 3), 4, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::console_clear();
        write("top");
        pc::console_goto(c.column, c.row);
        // The bell count runs on from case to case, so only its growth is compared.
        uint32_t bells = m->bell_count;
        write(c.bytes);
        EXPECT_EQ(pc::console_column(), c.end_column);
        EXPECT_EQ(pc::console_row(), c.end_row);
        // The 't' of "top" marks row 1. No case writes there, so it disappears only when a scroll
        // pushes that row off the screen.
        EXPECT_EQ(ch(1, 1) == 't', !c.scrolled);
        EXPECT_EQ(m->bell_count - bells, c.bells);
    }
}

TEST_F(ConsoleTest, GlyphsKeepTheirBytesAndTheColoursInForce) {
    pc::console_clear();
    pc::console_text_color(14);
    pc::console_background(1);
    write(std::string("\x9C\x00\x1A", 3));
    EXPECT_EQ(ch(1, 1), 0x9C);
    EXPECT_EQ(ch(2, 1), 0x00);
    EXPECT_EQ(ch(3, 1), 0x1A);
    EXPECT_EQ(attr(1, 1), 0x1E);
    EXPECT_EQ(attr(4, 1), 0x07) << "untouched cells keep the clear's colours";

    pc::console_background(9);  // only the low three bits
    // 9 & 7 is 1, the background already in force, so the attribute stays 1 * 16 + 14 = 1Eh.
    EXPECT_EQ(pc::console_attribute(), 0x1E);
    pc::console_background(15);
    pc::console_text_color(0x1F);  // text colours are 0..15
    // 15 & 7 gives background 7 and 1Fh & 15 gives text colour 15, so neither setting spills into
    // the other's bits or into the top bit.
    EXPECT_EQ(pc::console_attribute(), 0x7F);
}

TEST_F(ConsoleTest, ClearAndScrollFillInTheColoursInForce) {
    pc::console_text_color(2);
    pc::console_background(4);
    // Moves the cursor away from the corner first, so that the check for column 1, row 1 proves
    // the clear brought it home.
    pc::console_goto(10, 10);
    pc::console_clear();
    EXPECT_EQ(pc::console_column(), 1);
    EXPECT_EQ(pc::console_row(), 1);
    for (int row = 1; row <= pc::kTextRows; ++row) {
        for (int col = 1; col <= pc::kTextColumns; ++col) {
            ASSERT_EQ(ch(col, row), ' ');
            ASSERT_EQ(attr(col, row), 0x42);
        }
    }
    pc::console_background(1);
    pc::console_goto(1, 25);
    // The line feed on row 25 scrolls, so the word ends up in row 24 and row 25 is a fresh row.
    // The text colour is still 2, hence 12h for both.
    write("last\n");
    EXPECT_EQ(ch(1, 24), 'l');
    EXPECT_EQ(attr(1, 24), 0x12);
    EXPECT_EQ(ch(1, 25), ' ');
    EXPECT_EQ(attr(1, 25), 0x12) << "the new row in the colours in force";
}

// Each bad move has one coordinate in range, so the test also shows that a refused move is dropped
// whole: row 3 must not be taken over with column 0.
TEST_F(ConsoleTest, MovesOutsideTheScreenAreIgnored) {
    pc::console_goto(5, 6);
    pc::console_goto(0, 3);
    pc::console_goto(81, 3);
    pc::console_goto(3, 26);
    EXPECT_EQ(pc::console_column(), 5);
    EXPECT_EQ(pc::console_row(), 6);
}

TEST_F(ConsoleTest, NumbersAndLines) {
    pc::console_clear();
    // The lowest 32-bit number, written as a difference because 2147483648 does not fit an int.
    // Its 11 characters end in column 11, the space takes column 12 and the x column 13.
    pc::console_write_number(-2147483647 - 1);
    pc::console_write_line(" x");
    pc::console_write_number(950);
    EXPECT_EQ(ch(1, 1), '-');
    EXPECT_EQ(ch(11, 1), '8');
    EXPECT_EQ(ch(13, 1), 'x');
    EXPECT_EQ(ch(3, 2), '0');
    EXPECT_EQ(pc::console_column(), 4);
}

TEST_F(ConsoleTest, ExtendedKeysReadAsZeroThenScanCode) {
    struct Case {
        const char* name;
        uint16_t word;
        std::vector<uint8_t> reads;
    };
    // Ctrl-Break's word is all zero and still gives two reads, the zero prefix and a scan code of
    // 0. The word 00E0h has E0h as its character and no scan code, so it gives one read without a
    // prefix.
    const Case cases[] = {
        {"cursor block up", pc::key_word(pc::Key::up, 0), {0, 72}},
        {"keypad down", pc::key_word(pc::Key::kp_down, 0), {0, 80}},
        {"F1", pc::key_word(pc::Key::f1, 0), {0, 59}},
        {"F12", pc::key_word(pc::Key::f12, 0), {0, 0x86}},
        {"Ctrl-Break", 0x0000, {0, 0}},
        {"Esc", pc::key_word(pc::Key::esc, 0), {27}},
        {"keypad Enter", pc::key_word(pc::Key::kp_enter, 0), {13}},
        {"letter", pc::char_word('P'), {'P'}},
        {"E0h typed by its code", 0x00E0, {0xE0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::push_key(pc::machine(), c.word);
        for (uint8_t want : c.reads) {
            // Checked before each read, so the second half of an extended key must count as a
            // waiting key too.
            EXPECT_TRUE(pc::console_key_pressed());
            EXPECT_EQ(pc::console_read_key(), want);
        }
        EXPECT_FALSE(pc::console_key_pressed());
    }
}

// Ignores the result of push_key, so the text must fit in the free part of the key buffer; longer
// lines need a thread that tries again.
void type(const std::string& keys) {
    for (char k : keys) pc::push_key(pc::machine(), pc::char_word(static_cast<uint8_t>(k)));
}

TEST_F(ConsoleTest, LineInputEchoesEditsAndCutsToCapacity) {
    pc::console_clear();
    type("abX");
    pc::push_key(pc::machine(), pc::key_word(pc::Key::backspace, 0));
    pc::push_key(pc::machine(), pc::key_word(pc::Key::left, 0));  // extended keys are not typed
    type("c\r");
    // The filler leaves no zero among the first seven bytes, so the string comparison passes only
    // if the read ends the line with a zero itself. The capacity of 7 leaves room for that zero.
    char buf[8] = "zzzzzzz";
    EXPECT_EQ(pc::console_read_line(buf, 7), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(ch(1, 1), 'a');
    EXPECT_EQ(ch(3, 1), 'c');
    EXPECT_EQ(ch(4, 1), ' ');
    EXPECT_EQ(pc::console_row(), 2);
    EXPECT_EQ(pc::console_column(), 1);

    // Typed past the capacity: echoed, not stored; a backspace takes back a typed one.
    pc::console_clear();
    type("12345");
    pc::push_key(pc::machine(), pc::key_word(pc::Key::backspace, 0));
    type("\r");
    char small[4];
    // The backspace takes back the 5, which was never stored, so all three stored characters
    // remain. The 4 stays on the screen though it is not in the result.
    EXPECT_EQ(pc::console_read_line(small, 3), 3u);
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(ch(4, 1), '4');

    // No more than 127 characters are typed into a line. More keys than the buffer holds:
    // typed by another thread as the buffer empties.
    pc::console_clear();
    std::thread typist([] {
        // 140 digits are typed and the last 13 are dropped. Index 120 is a '0' again, so the 127
        // kept characters end in "0123456".
        std::string keys;
        for (int i = 0; i < 14; ++i) keys += "0123456789";
        keys += "\r";
        for (char k : keys) {
            while (!pc::push_key(pc::machine(), pc::char_word(static_cast<uint8_t>(k)))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    char big[200];
    EXPECT_EQ(pc::console_read_line(big, sizeof big - 1), 127u);
    typist.join();
    EXPECT_EQ(std::string(big).substr(120), "0123456");
    EXPECT_EQ(pc::console_row(), 3);
}

// Types the key words from another thread as the key buffer empties: a line longer than the
// buffer holds.
std::thread type_as_read(std::vector<uint16_t> words) {
    // The words are captured by value because the thread outlives this call. The caller has to
    // join it before the thread object is destroyed or assigned again, or the program terminates.
    return std::thread([words] {
        for (uint16_t w : words) {
            while (!pc::push_key(pc::machine(), w)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

std::vector<uint16_t> words_of(const std::string& text, int backspaces_after, const std::string& then) {
    std::vector<uint16_t> words;
    for (char k : text) words.push_back(pc::char_word(static_cast<uint8_t>(k)));
    for (int i = 0; i < backspaces_after; ++i) words.push_back(pc::key_word(pc::Key::backspace, 0));
    for (char k : then) words.push_back(pc::char_word(static_cast<uint8_t>(k)));
    return words;
}

TEST_F(ConsoleTest, LineInputBackspaceCrossesBackOverTheWrap) {
    // Behind a one-column prompt, 81 typed characters fill row 1 and two cells of row 2; three
    // backspaces take back those two and the one in column 80 of row 1, where the next typed
    // character goes again.
    pc::console_clear();
    pc::console_write("?");
    std::thread typist = type_as_read(words_of(std::string(79, 'a') + "bc", 3, "Z\r"));
    char line[128];
    EXPECT_EQ(pc::console_read_line(line, 127), 79u);
    typist.join();
    EXPECT_EQ(std::string(line), std::string(78, 'a') + "Z");
    EXPECT_EQ(ch(79, 1), 'a');
    EXPECT_EQ(ch(80, 1), 'Z');
    EXPECT_EQ(ch(1, 2), ' ');
    EXPECT_EQ(ch(2, 2), ' ');
    // The Z in column 80 has already wrapped the cursor to row 2, so Enter goes on to row 3.
    EXPECT_EQ(pc::console_row(), 3);
    EXPECT_EQ(pc::console_column(), 1);

    // A backspace right after the wrap empties column 80 of row 1.
    pc::console_clear();
    pc::console_write("?");
    typist = type_as_read(words_of(std::string(79, 'a'), 1, "\r"));
    EXPECT_EQ(pc::console_read_line(line, 127), 78u);
    typist.join();
    EXPECT_EQ(ch(79, 1), 'a');
    EXPECT_EQ(ch(80, 1), ' ');
    // With column 80 empty again the cursor is back in row 1, so Enter leads to row 2 and not to
    // row 3.
    EXPECT_EQ(pc::console_row(), 2);
}

TEST_F(ConsoleTest, TranscriptHoldsEveryByteInOrder) {
    off_t start = lseek(kTranscript, 0, SEEK_END);
    pc::console_write("A\r\n");
    pc::dos_write("b\nc", 3);
    type("q\r");
    char line[4];
    pc::console_read_line(line, 3);
    // The console's bytes pass unchanged, the DOS line feed gains a carriage return, and the typed
    // line appears as its echo, with Enter as CR LF.
    EXPECT_EQ(transcript_since(start), "A\r\nb\r\ncq\r\n");
}

TEST_F(ConsoleTest, StandardOutputEndsLinesWithCrLfAlsoInGraphicsModes) {
    pc::dos_write("ab\ncd", 5);
    EXPECT_EQ(ch(1, 1), 'a');
    EXPECT_EQ(ch(1, 2), 'c');
    EXPECT_EQ(pc::console_column(), 3);

    set_mode(0x0012);
    pc::dos_printf("%s\n%d", "T", 42);
    // The machine's cursor fields count from 0, unlike console_row and console_column: "42" in the
    // second row leaves the cursor at row 1, column 2.
    EXPECT_EQ(m->cursor_row, 1);
    EXPECT_EQ(m->cursor_column, 2);
    int lit = 0;
    // Character cells are 8 by 16 pixels here, so the second row and second column cover y 16..31
    // and x 8..15.
    for (int y = 16; y < 32; ++y) {
        for (int x = 8; x < 16; ++x) lit += get_pixel(x, y) == 7;
    }
    EXPECT_GT(lit, 10) << "the glyph of 2 drawn in row 2, column 2";

    std::string long_text(3000, 'w');
    set_mode(0x0003);
    pc::dos_printf("%s", long_text.c_str());
    EXPECT_EQ(m->cursor_row, 24) << "3000 characters: 37.5 rows, scrolled to the bottom";
    EXPECT_EQ(m->cursor_column, 40);
}

TEST_F(ConsoleTest, RuntimeErrorReportsAtTheCursorAndExitsWithTheCode) {
    // The report is written by a child process on a machine shared with this one.
    int fd = -1;
    // EXPECT_EXIT runs its statement in a child process, whose writes to private memory would be
    // lost here. Shared memory lets this process read the screen the child left, and replacing `m`
    // points ch() at it.
    m = pc::create_shared_machine(&fd);
    ASSERT_NE(m, nullptr);
    pc::attach_machine(m);
    pc::console_goto(5, 3);
    EXPECT_EXIT(pc::runtime_error(2, 0x0A1B, 0x00FF), testing::ExitedWithCode(2), "");
    std::string shown;
    // The report is 31 characters long: the error number padded to three decimal digits, segment
    // and offset to four hex digits each. It starts at the cursor in column 5, without a new line
    // first.
    for (int col = 5; col < 5 + 31; ++col) shown += static_cast<char>(ch(col, 3));
    EXPECT_EQ(shown, "Runtime error 002 at 0A1B:00FF.");
    EXPECT_EQ(pc::console_row(), 4);
    EXPECT_EQ(pc::console_column(), 1);
    close(fd);
}

}  // namespace
