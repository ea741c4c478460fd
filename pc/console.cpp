// The text console: colours of this program, the BIOS cursor, bytes written straight into
// the 80 x 25 text screen, keys through the keyboard BIOS.
#include "pc/console.h"

#include <cstdio>

#include "pc/bios.h"
#include "pc/model/display.h"
#include "pc/model/machine.h"
#include "pc/runner_reports.h"

namespace pc {
namespace {

constexpr int kColumns = kTextColumns, kRows = kTextRows;

// The colours in force, as an attribute byte: background in bits 4-6, text in bits 0-3.
uint8_t g_attribute = 0x07;

// The scan code of an extended key whose 0 has been read.
bool g_scan_pending = false;
// Holds a meaningful value only while g_scan_pending is true.
uint8_t g_pending_scan = 0;

// Takes zero-based positions and checks no range, so callers must clamp first. A cell is two
// bytes, glyph then attribute: column 79 of row 24 starts at (24 * 80 + 79) * 2 = 3998.
uint8_t* cell(Machine& m, int column, int row) {
    return &m.text_memory[(row * kColumns + column) * 2];
}

void fill_row(Machine& m, int row) {
    for (int c = 0; c < kColumns; ++c) {
        uint8_t* p = cell(m, c, row);
        p[0] = 0x20;
        p[1] = g_attribute;
    }
}

// Rows are copied from the top down, so each one is read before the next pass overwrites it. The
// freed bottom row takes the colours in force now, not those of the row above.
void scroll(Machine& m) {
    for (int r = 1; r < kRows; ++r) {
        for (int i = 0; i < kColumns * 2; ++i) {
            m.text_memory[(r - 1) * kColumns * 2 + i] = m.text_memory[r * kColumns * 2 + i];
        }
    }
    fill_row(m, kRows - 1);
}

// Leaves the column alone; returning to column 1 takes a separate 13.
void line_feed(Machine& m) {
    if (m.cursor_row + 1 >= kRows) {
        scroll(m);
        m.cursor_row = kRows - 1;
    } else {
        m.cursor_row++;
    }
}

void put_byte(Machine& m, uint8_t b) {
    // The BIOS cursor may have been put outside the console's screen.
    if (m.cursor_row >= kRows) m.cursor_row = kRows - 1;
    if (m.cursor_column >= kColumns) m.cursor_column = kColumns - 1;
    switch (b) {
        case 13: m.cursor_column = 0; return;
        case 10: line_feed(m); return;
        case 8:
            if (m.cursor_column > 0) m.cursor_column--;
            return;
        case 7: ring_bell(m); return;
        default: break;
    }
    uint8_t* p = cell(m, m.cursor_column, m.cursor_row);
    p[0] = b;
    p[1] = g_attribute;
    // The wrap happens at once, not at the next byte, so a glyph in the last cell of row 25
    // scrolls the screen immediately.
    if (++m.cursor_column >= kColumns) {
        m.cursor_column = 0;
        line_feed(m);
    }
}

}  // namespace

void console_clear() {
    Machine& m = machine();
    MachineLock lock(m);
    for (int r = 0; r < kRows; ++r) fill_row(m, r);
    m.cursor_column = 0;
    m.cursor_row = 0;
    raise_generation(m);
}

void console_goto(int column, int row) {
    // Checked before the casts below: column 257 would otherwise narrow to 0 and land in column 1.
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;  // off the screen
    Machine& m = machine();
    MachineLock lock(m);
    m.cursor_column = static_cast<uint8_t>(column - 1);
    m.cursor_row = static_cast<uint8_t>(row - 1);
    raise_generation(m);
}

int console_column() {
    Machine& m = machine();
    return m.cursor_column < kColumns ? m.cursor_column + 1 : kColumns;
}

int console_row() {
    Machine& m = machine();
    return m.cursor_row < kRows ? m.cursor_row + 1 : kRows;
}

void console_text_color(uint8_t color) {
    // Keeps the background bits: 17h with colour 14 becomes 1Eh.
    g_attribute = static_cast<uint8_t>((g_attribute & 0x70) | (color & 0x0F));
}

void console_background(uint8_t color) {
    // Only three bits fit, so colour 12 acts as 4 and bit 7 of the attribute stays clear.
    g_attribute = static_cast<uint8_t>((g_attribute & 0x0F) | ((color & 0x07) << 4));
}

uint8_t console_attribute() { return g_attribute; }

void console_write(const void* bytes, size_t count) {
    if (count == 0) return;
    Machine& m = machine();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    {
        MachineLock lock(m);
        for (size_t i = 0; i < count; ++i) put_byte(m, p[i]);
        raise_generation(m);
    }
    // Gets the raw bytes, control codes included, after the block above has released the lock.
    write_transcript(bytes, count);
}

void console_write(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    console_write(text, n);
}

void console_write_number(int32_t value) {
    char digits[16];
    // The longest value, -2147483648, needs 11 characters and the ending zero, which fits.
    int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    console_write(digits, static_cast<size_t>(n));
}

void console_write_line(const char* text) {
    console_write(text);
    console_write("\r\n", 2);
}

uint8_t console_read_key() {
    if (g_scan_pending) {
        g_scan_pending = false;
        return g_pending_scan;
    }
    Registers r;
    r.ax = 0x1000;
    int16(r);
    uint8_t ch = r.al(), scan = r.ah();
    // The cursor block's E0h prefix reads like the keypad's 00h: 0 now, the scan code next.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        g_scan_pending = true;
        g_pending_scan = scan;
        return 0;
    }
    return ch;
}

bool console_key_pressed() {
    // Without this, a caller that polls before reading could miss the second half of an extended
    // key.
    if (g_scan_pending) return true;
    Registers r;
    r.ax = 0x1100;
    int16(r);
    return !r.zero_flag();
}

namespace {

// Takes the last typed character off the screen. In column 1 that character stands in column
// 80 of the row above (its echo wrapped the cursor), where byte 8 cannot reach: the cell is
// blanked there and the cursor put on it, so that what is shown stays what was typed.
void erase_typed_character() {
    Machine& m = machine();
    bool wrapped = false;
    {
        MachineLock lock(m);
        if (m.cursor_column == 0 && m.cursor_row > 0 && m.cursor_row < kRows) {
            m.cursor_row--;
            m.cursor_column = kColumns - 1;
            uint8_t* p = cell(m, m.cursor_column, m.cursor_row);
            p[0] = 0x20;
            p[1] = g_attribute;
            raise_generation(m);
            wrapped = true;
        }
    }
    if (wrapped) {
        write_transcript("\b \b", 3);
    } else {
        console_write("\b \b", 3);
    }
}

}  // namespace

size_t console_read_line(char* buffer, size_t capacity) {
    constexpr size_t kMaxTyped = 127;  // the DOS line buffer
    size_t typed = 0;
    for (;;) {
        uint8_t k = console_read_key();
        if (k == 0) {
            console_read_key();  // an extended key has no place in a line
            continue;
        }
        if (k == 13) break;
        if (k == 8) {
            if (typed > 0) {
                --typed;
                erase_typed_character();
            }
            continue;
        }
        if (k < 32 || typed >= kMaxTyped) continue;
        if (typed < capacity && buffer != nullptr) buffer[typed] = static_cast<char>(k);
        ++typed;
        console_write(&k, 1);
    }
    console_write("\r\n", 2);
    size_t stored = typed < capacity ? typed : capacity;
    if (buffer != nullptr) buffer[stored] = '\0';
    return stored;
}

}  // namespace pc
