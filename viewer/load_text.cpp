/*
 * Splits a file into slots by looking one byte ahead: a line ends when the next byte is a carriage
 * return, which is then read as the first byte of the following slot. read_text reports its
 * result, load_text turns a bad one into the end of the program, and close_text must follow a
 * load. All three share text_file and file_open.
 */
#include "viewer/load_text.h"

#include "viewer/line_table.h"
#include "viewer/refusals.h"

namespace lektor {

pc::TextFile text_file;
uint16_t load_error = 0;

namespace {

bool file_open = false;

constexpr uint8_t kTab = 9;
constexpr uint8_t kCarriageReturn = 13;
constexpr int kTabBlanks = 7;

// Where the run-time error report says the fault happened.
constexpr uint16_t kErrorSegment = 0x0000;
constexpr uint16_t kOpenErrorOffset = 0x0010;
constexpr uint16_t kReadErrorOffset = 0x0020;

// Drops the byte when the slot is full, so a tab after 78 bytes adds only two of its seven blanks.
void append(LineSlot& slot, uint8_t byte) {
    if (slot.length < kSlotRoom) {
        slot.bytes[slot.length] = byte;
        ++slot.length;
    }
}

}  // namespace

LoadStatus read_text(const char* name) {
    load_error = pc::text_open(text_file, name);
    if (load_error != 0) {
        return LoadStatus::failed;
    }
    // Stays true when a later read fails, which is how load_text tells a read error from an open
    // error.
    file_open = true;
    int16_t current_slot = 1;
    line_count = 1;
    for (;;) {
        const uint8_t byte = pc::text_read(text_file);
        LineSlot& slot = line_table[current_slot];
        if (byte == kTab) {
            for (int i = 0; i < kTabBlanks; ++i) {
                append(slot, ' ');
            }
        } else {
            append(slot, byte);
        }
        uint8_t next = pc::text_peek(text_file);
        bool at_end = pc::text_eof(text_file);
        if (next != kCarriageReturn && !at_end && slot.length == kSlotRoom) {
            // A full line keeps no more bytes: the rest of it is passed over at once.
            pc::text_skip_to(text_file, kCarriageReturn);
            next = pc::text_peek(text_file);
            at_end = pc::text_eof(text_file);
        }
        // Tested before the line-end checks, so a failed read is not counted as a finished line.
        if (text_file.error != 0) {
            load_error = text_file.error;
            return LoadStatus::failed;
        }
        if (next != kCarriageReturn && !at_end) {
            continue;
        }
        // For "ab", 13, 10, "cd" slots 1 and 2 are filled and line_count ends at 3.
        ++current_slot;
        ++line_count;
        if (at_end || current_slot == kLastSlot) {
            break;
        }
    }
    // The slot decides, even at the end of the file: 779 lines move current_slot to 780 and are
    // refused, 778 lines are complete.
    return current_slot == kLastSlot ? LoadStatus::too_large : LoadStatus::complete;
}

void load_text(const char* name) {
    switch (read_text(name)) {
    case LoadStatus::complete:
        return;
    case LoadStatus::too_large:
        refuse_too_large();
    case LoadStatus::failed:
        break;
    }
    const uint16_t offset = file_open ? kReadErrorOffset : kOpenErrorOffset;
    pc::runtime_error(static_cast<uint8_t>(load_error), kErrorSegment, offset);
}

void close_text() {
    if (file_open) {
        pc::text_close(text_file);
        file_open = false;
    }
}

}  // namespace lektor
