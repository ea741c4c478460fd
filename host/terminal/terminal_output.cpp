// Output sent past ncurses: pictures and the sequences ncurses does not know.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/terminal_state.h"

namespace host {

namespace {
// Bytes still in the terminal's queue below which the next picture may go out.
constexpr int kDrained = 8 * 1024;
}  // namespace

void write_all(Terminal& t, const std::string& bytes) {
    size_t done = 0;
    while (t.output_ok && done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {  // a non-blocking terminal that is full: wait a little
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) {
            t.output_ok = false;  // the terminal is gone
            break;
        }
        done += static_cast<size_t>(n);
    }
}

bool output_drained() {
    int queued = 0;
    if (ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) != 0) return true;  // not known: go on
    return queued < kDrained;
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
    return s;
}

void set_cursor(Terminal& t, int visibility) {
    if (t.cursor_shown == visibility) return;
    curs_set(visibility);
    t.cursor_shown = visibility;
}

}  // namespace host
