// Where the mesh reader takes its bytes from: an open text file, or bytes in memory.
//
// Reading follows the rule of DOS text files: at the end of the input, and at a byte 1Ah,
// every read gives 1Ah and nothing moves on. The first such read marks the input as ended,
// which is how the reader knows to stop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/dos.h"

namespace meshview {

constexpr uint8_t kEndOfText = 0x1A;

struct MeshInput {
    pc::TextFile* file = nullptr;    // when set, bytes come from here
    const uint8_t* bytes = nullptr;  // otherwise from bytes[0 .. size)
    size_t size = 0;
    size_t pos = 0;
    bool ended = false;   // a read found the end
    uint16_t error = 0;   // the DOS error of a failed read, 0 when none
};

MeshInput file_input(pc::TextFile& file);
MeshInput memory_input(const uint8_t* bytes, size_t size);

// The next byte, taken; 1Ah at the end (and the input is marked ended).
uint8_t read_char(MeshInput& in);
// The next byte without taking it; 1Ah at the end.
uint8_t peek_char(MeshInput& in);
// Takes every byte before the next `stop` (or 1Ah, or the end), as read_char would one by
// one, a block at a time.
void pass_over(MeshInput& in, uint8_t stop);

}  // namespace meshview
