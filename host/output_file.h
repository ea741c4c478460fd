// Files written under a name the user gave (--shot, --record, --transcript, a script's
// shot:). Each is written as a new file in the name's folder and only renamed onto the name
// once it is complete, so that the name never shows a file half written, two writers of one
// name leave the last complete file, and a file or link already there is replaced, never
// written through (the target of a link is never touched). A regular file replaced passes its
// permission bits on to the new one.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Whether `path` may be replaced by an output file: no name yet, a regular file or a link
// (replaced itself); false and the reason for a folder, a FIFO, a device, a socket or a link
// to a process's descriptor (/dev/stdout).
bool can_replace(const std::string& path, std::string& error);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the new, empty file beside `path` (nothing under any name yet, where the file
    // system allows that, so a process killed meanwhile leaves nothing behind). False and the
    // reason in `error` when it cannot, or when `path` is a folder, FIFO, device or socket.
    bool create(const std::string& path, std::string& error);
    // The new file's descriptor (write only), -1 before create.
    int fd() const { return fd_; }
    // Puts the complete file under the name (replacing what was there) and closes it. False
    // and the reason when it cannot: the name then keeps what it had.
    bool commit(std::string& error);
    // Drops the new file; the name keeps what it had.
    void discard();

private:
    std::string path_;
    std::string temporary_;  // the new file's own name, where it has one
    int fd_ = -1;
};

// Writes `count` bytes to `path` as an OutputFile. False and the reason when it cannot.
bool write_output_file(const std::string& path, const void* bytes, size_t count, std::string& error);

}  // namespace host
