// The program's arguments, as pc::start received them. A child started by dos_exec gets its
// command tail already split into arguments by the parent.
#include "pc/dos.h"
#include "pc/program.h"

namespace pc {

int dos_argument_count() {
    const ProgramState& p = program_state();
    return p.argc > 1 ? p.argc - 1 : 0;
}

const char* dos_argument(int index) {
    const ProgramState& p = program_state();
    if (index < 0 || index >= p.argc || p.argv == nullptr || p.argv[index] == nullptr) return "";
    return p.argv[index];
}

}  // namespace pc
