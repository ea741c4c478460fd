#include "menu/start_viewer.h"

#include "pc/dos.h"

namespace tutormenu {

void start_viewer(const char* topic_file) {
    static_cast<void>(pc::dos_exec("lektor.exe", topic_file));
}

}  // namespace tutormenu
