// Files the platform names by itself (F12 screenshots, recordings): always a new file, never
// one reached through a link or one that was there before.
#pragma once

#include <string>

namespace host {

// Creates "<stem>-NNN<ending>" (e.g. "lektor-001.png"), NNN the first number from 001 to 999
// whose name is free, with O_CREAT | O_EXCL | O_NOFOLLOW: an existing file or a planted link
// (dangling or not) only moves on to the next number, so nothing is ever truncated or written
// through a link. Returns the open descriptor (write only) and the file's name in `path`; -1
// and the reason in `error` when no file could be created.
int create_numbered_file(const std::string& stem, const std::string& ending, std::string& path,
                         std::string& error);

}  // namespace host
