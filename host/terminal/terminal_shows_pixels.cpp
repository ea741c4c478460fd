// Whether the terminal of standard input and output shows pictures in pixels, asked before a
// window is chosen over it: the kitty graphics query and the primary device attributes, with
// a short wait, as the terminal front end asks them.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/front_ends.h"
#include "host/terminal/terminal_answers.h"

namespace host {

bool terminal_shows_pixels() {
    if (!terminal_available()) return false;
    // tmux and GNU screen pass no pictures on; the Linux console shows none.
    const char* term = std::getenv("TERM");
    if (std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr || (term && std::strcmp(term, "linux") == 0)) {
        return false;
    }
    if ((term && std::strstr(term, "kitty")) || std::getenv("KITTY_WINDOW_ID") != nullptr) return true;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    static const char kQuestions[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
    const bool written = write(STDOUT_FILENO, kQuestions, sizeof kQuestions - 1) == static_cast<ssize_t>(sizeof kQuestions - 1);
    TerminalAnswers answers;
    std::vector<uint8_t> bytes;
    if (written) read_terminal_answers(STDIN_FILENO, 150, bytes, answers);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return answers.sixel || answers.kitty;
}

}  // namespace host
