// Loads arbitrary bytes as a text file through the loader and checks the table it leaves.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewer/line_table.h"
#include "viewer/load_text.h"

namespace {

const char* input_path() {
    static char path[] = "/tmp/text_loader_fuzz_XXXXXX";
    static int fd = -1;
    if (fd < 0) {
        fd = mkstemp(path);
        if (fd < 0) {
            abort();
        }
        close(fd);
        atexit([] { unlink(path); });
    }
    return path;
}

void write_input(const char* path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path, "wb");
    if (f == nullptr || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = input_path();
    write_input(path, data, size);

    lektor::clear_lines();
    const lektor::LoadStatus status = lektor::read_text(path);
    lektor::close_text();

    using lektor::line_count;
    switch (status) {
    case lektor::LoadStatus::complete:
        if (line_count < 2 || line_count >= lektor::kLastSlot) abort();
        break;
    case lektor::LoadStatus::too_large:
        if (line_count != lektor::kLastSlot) abort();
        break;
    case lektor::LoadStatus::failed:
        abort();  // the file is always there and readable
    }
    if (lektor::line_table[0].length != 0 || lektor::line_table[lektor::kLastSlot].length != 0) {
        abort();
    }
    for (int n = 1; n < lektor::kLastSlot; ++n) {
        const uint8_t length = lektor::line_table[n].length;
        // Filled slots are 1 to line_count - 1; no slot holds more than its room.
        if (length > lektor::kSlotRoom || (n >= line_count && length != 0)) abort();
        if (n < line_count && length == 0) abort();
    }
    return 0;
}
