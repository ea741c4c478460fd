/*
 * Looks up a file's size by name; its own error offset, 0x0030, sets a failure here apart from the
 * two in load_text.
 */
#include "viewer/read_file_size.h"

#include "pc/dos.h"

namespace lektor {

namespace {

constexpr uint16_t kErrorSegment = 0x0000;
constexpr uint16_t kSizeErrorOffset = 0x0030;

}  // namespace

int32_t read_file_size(const char* name) {
    int32_t size = 0;
    const uint16_t error = pc::file_size(name, size);
    if (error != 0) {
        pc::runtime_error(static_cast<uint8_t>(error), kErrorSegment, kSizeErrorOffset);
    }
    return size;
}

}  // namespace lektor
