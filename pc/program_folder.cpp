// Where a program's companions are: the other programs beside its own executable, the files
// that ship with them in the share folder of an installed program (PREFIX/share/pcrevival
// beside PREFIX/bin), or beside the executable in the build's bin folder.
#include "pc/program_folder.h"

#include <cstdio>

#include "pc/os/os.h"

#ifndef PC_SHARE_FROM_BIN
#define PC_SHARE_FROM_BIN "../share/pcrevival"
#endif

namespace pc {

const char* own_folder() { return os::program_folder(); }

const char* shipped_files_folder() {
    static char folder[kMaxFolder];
    static bool known = false;
    if (!known) {
        known = true;
        const char* own = own_folder();
        const int n = std::snprintf(folder, sizeof folder, "%s/%s", own, PC_SHARE_FROM_BIN);
        if (own[0] == '\0' || n < 0 || static_cast<size_t>(n) >= sizeof folder || !os::is_folder(folder)) {
            std::snprintf(folder, sizeof folder, "%s", own);
        }
    }
    return folder;
}

}  // namespace pc
