#include "menu/start_viewer.h"

#include "pc/dos.h"
#include "pc/program_folder.h"

namespace tutormenu {

void start_viewer(const char* topic_file) {
    // lektor opens the topic by its bare name, so it runs in the folder of the topic files,
    // wherever the menu was started from.
    static_cast<void>(pc::dos_change_folder(pc::shipped_files_folder()));
    static_cast<void>(pc::dos_exec("lektor.exe", topic_file));
}

}  // namespace tutormenu
