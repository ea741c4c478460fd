// The folders a program finds its companions in, wherever it was started from.
#pragma once

#include <cstddef>

namespace pc {

constexpr size_t kMaxFolder = 4096;

// The folder of this program's own executable ("" when it cannot be told).
const char* own_folder();

// The folder of the files that ship with the programs (topic files, sample meshes): the
// share folder of an installed program (PREFIX/share/pcrevival for PREFIX/bin), else the
// program's own folder (the build's bin folder, where the files are copied beside it).
const char* shipped_files_folder();

}  // namespace pc
