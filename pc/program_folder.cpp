// Where a program's companions are: the other programs beside its own executable, the files
// that ship with them in the share folder of an installed program (PREFIX/share/pcrevival
// beside PREFIX/bin), or beside the executable in the build's bin folder.
#include "pc/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifndef PC_SHARE_FROM_BIN
#define PC_SHARE_FROM_BIN "../share/pcrevival"
#endif

namespace pc {
namespace {

bool is_folder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

const char* own_folder() {
    static char folder[kMaxFolder];
    static bool known = false;
    if (!known) {
        known = true;
        const ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
        folder[n > 0 ? n : 0] = '\0';
        char* slash = std::strrchr(folder, '/');
        if (slash == nullptr) {
            folder[0] = '\0';
        } else {
            slash[slash == folder ? 1 : 0] = '\0';  // "/prog" lies in "/"
        }
    }
    return folder;
}

const char* shipped_files_folder() {
    static char folder[kMaxFolder];
    static bool known = false;
    if (!known) {
        known = true;
        const char* own = own_folder();
        const int n = std::snprintf(folder, sizeof folder, "%s/%s", own, PC_SHARE_FROM_BIN);
        if (own[0] == '\0' || n < 0 || static_cast<size_t>(n) >= sizeof folder || !is_folder(folder)) {
            std::snprintf(folder, sizeof folder, "%s", own);
        }
    }
    return folder;
}

}  // namespace pc
