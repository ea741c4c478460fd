// The terminal's keys into the machine, and the two keys the front end keeps for itself:
// Ctrl-Z stops the whole machine (the shell's `fg` resumes it), and Ctrl-C three times within
// a second ends it, whatever its programs do. A single Ctrl-C still reaches the program as
// Ctrl-Break.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/front_ends.h"
#include "host/terminal/terminal_state.h"
#include "pc/model/keys.h"

namespace host {
namespace {

constexpr auto kEscDelay = std::chrono::milliseconds(40);  // a lone ESC is the Esc key
constexpr size_t kMaxQueuedKeys = 64;  // typed ahead while the BIOS buffer is full
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr auto kWayOutWithin = std::chrono::seconds(1);

// Notes a Ctrl-C; true for the third within a second.
bool third_break(Terminal& t, Clock::time_point now) {
    t.breaks[0] = t.breaks[1];
    t.breaks[1] = t.breaks[2];
    t.breaks[2] = now;
    return t.breaks[0] != Clock::time_point{} && now - t.breaks[0] <= kWayOutWithin;
}

}  // namespace

void read_keys(Terminal& t, int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = poll(&p, t.input_open ? 1 : 0, timeout_ms);
    bool suspend = false;
    if (r > 0 && (p.revents & POLLIN)) {
        uint8_t buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            const Clock::time_point now = Clock::now();
            // Control bytes never occur inside the sequences of other keys.
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == kCtrlZ) {
                    suspend = true;
                    continue;
                }
                if (buf[i] == kCtrlC && third_break(t, now)) {
                    pc::quit_machine(*t.m, pc::kInterruptExitCode);
                    if (t.quit_at == Clock::time_point{}) t.quit_at = now;
                }
                t.pending.push_back(buf[i]);
            }
            t.last_byte = now;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            t.input_open = false;
        }
    } else if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        t.input_open = false;
    }
    // The start of a late answer waits for its rest, however slowly that comes.
    const bool answer_coming = take_late_answers(t);
    if (!t.pending.empty()) {
        bool at_rest = !answer_coming && Clock::now() - t.last_byte >= kEscDelay;
        std::vector<uint16_t> words;
        size_t used = decode_terminal_keys(t.pending.data(), t.pending.size(), at_rest, words,
                                           &t.described);
        t.pending.erase(t.pending.begin(), t.pending.begin() + static_cast<long>(used));
        for (uint16_t w : words) {
            if (t.queued.size() < kMaxQueuedKeys) t.queued.push_back(w);
        }
    }
    // Keys wait in the queue while a program stopped or stuck holds the lock.
    if (!t.queued.empty()) {
        const int taken = pc::push_keys_within(*t.m, t.queued.data(), static_cast<int>(t.queued.size()), kLockWaitMs);
        if (taken > 0) t.queued.erase(t.queued.begin(), t.queued.begin() + taken);
    }
    if (suspend) suspend_machine(t);
}

// The key sequences of the terminal's description.
std::vector<TerminalKey> described_keys() {
    struct Named {
        const char* name;
        pc::Key key;
        uint8_t modifiers;
    };
    static constexpr Named kNamed[] = {
        {"kf1", pc::Key::f1, 0},          {"kf2", pc::Key::f2, 0},
        {"kf3", pc::Key::f3, 0},          {"kf4", pc::Key::f4, 0},
        {"kf5", pc::Key::f5, 0},          {"kf6", pc::Key::f6, 0},
        {"kf7", pc::Key::f7, 0},          {"kf8", pc::Key::f8, 0},
        {"kf9", pc::Key::f9, 0},          {"kf10", pc::Key::f10, 0},
        {"kf11", pc::Key::f11, 0},        {"kf12", pc::Key::f12, 0},
        {"kcuu1", pc::Key::up, 0},        {"kcud1", pc::Key::down, 0},
        {"kcub1", pc::Key::left, 0},      {"kcuf1", pc::Key::right, 0},
        {"khome", pc::Key::home, 0},      {"kend", pc::Key::end, 0},
        {"kpp", pc::Key::page_up, 0},     {"knp", pc::Key::page_down, 0},
        {"kich1", pc::Key::insert, 0},    {"kdch1", pc::Key::del, 0},
        {"kcbt", pc::Key::tab, pc::kShift}, {"kent", pc::Key::kp_enter, 0},
    };
    std::vector<TerminalKey> keys;
    for (const Named& n : kNamed) {
        std::string s = capability(n.name);
        if (s.size() < 2 || s[0] != '\x1b') continue;
        keys.push_back({s, pc::key_word(n.key, n.modifiers)});
    }
    return keys;
}

}  // namespace host
