// kalderon: an explorer of the Mandelbrot set.
#include "explorer/main_loop.h"
#include "explorer/usage.h"
#include "pc/dos.h"
#include "pc/session.h"

int main(int argc, char** argv) {
    pc::start(argc, argv, "kalderon", kalderon::kUsage);
    const char* arguments[4];
    // Slot i takes argument i + 1, so arguments[0] holds argument 1. Four are fetched here,
    // whatever the count passed on says.
    for (int i = 0; i < 4; ++i) arguments[i] = pc::dos_argument(i + 1);
    const int status = kalderon::run_explorer(pc::dos_argument_count(), arguments);
    pc::dos_exit(static_cast<uint8_t>(status));
}
