// Files written under a name the user gave (--shot, a script's shot:): created or replaced,
// and only ever a regular file, so that writing one never blocks (a FIFO) or lands on a
// device.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Opens `path` for writing ("wb"), created or emptied. Returns nullptr and the reason in
// `error` when it cannot, or when the name is a FIFO, a device or a folder.
FILE* open_output_file(const std::string& path, std::string& error);

}  // namespace host
