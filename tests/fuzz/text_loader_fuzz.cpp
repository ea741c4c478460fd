// Loads arbitrary bytes as a text file through the loader and checks the table it leaves.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewer/line_table.h"
#include "viewer/load_text.h"

namespace {

// The input lives in a memory file that no folder holds, so nothing is left behind even when
// the fuzzer is killed; the loader opens it by its /proc name like any other file.
int input_fd() {
    static const int fd = memfd_create("text_loader_fuzz", MFD_CLOEXEC);
    if (fd < 0) abort();
    return fd;
}

const char* input_path() {
    static char path[64];
    if (path[0] == '\0') std::snprintf(path, sizeof path, "/proc/self/fd/%d", input_fd());
    return path;
}

void write_input(const uint8_t* data, size_t size) {
    const int fd = input_fd();
    if (ftruncate(fd, 0) != 0) abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) abort();
        done += static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = input_path();
    write_input(data, size);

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
