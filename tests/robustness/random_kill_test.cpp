// SIGKILL at random moments of scripted runs: the program, the child it started, or pcrun.
// Whatever survives must end within its time-out (pcrun's --timeout; at once for the
// processes of a pcrun that was killed), and nothing of a run may be left behind.
//
// PC_RANDOM_KILLS sets the number of runs (default 50), PC_RANDOM_KILL_SEED the seed (default
// a random one, printed with any failure). The runs are shared among kBatches tests, each
// from the seed plus its number, so that CTest runs them side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kTimeoutSeconds = 20;                // pcrun's --timeout for every run
constexpr auto kRunnerLimit = std::chrono::seconds(kTimeoutSeconds + 5);
constexpr auto kOrphanLimit = std::chrono::seconds(5);  // a killed pcrun's processes
constexpr int kMaxHangs = 3;  // stop early: each hang costs its whole time-out
constexpr int kBatches = 5;

enum class Victim { program, child, runner };

struct Scenario {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string keys;
    Victim victim;
};

std::string repeat(const std::string& keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

// lektor scrolling through a long key script; tutormenu starting lektor again and again.
std::vector<Scenario> scenarios() {
    const std::string scrolling = repeat("Down Up ", 4000) + "Esc";
    const std::string topics = repeat("Enter " + repeat("Down Up ", 150) + "Esc ", 12) + "Esc";
    return {
        {"lektor killed", "lektor", {"text01.tp"}, scrolling, Victim::program},
        {"pcrun of lektor killed", "lektor", {"text01.tp"}, scrolling, Victim::runner},
        {"tutormenu killed", "tutormenu", {}, topics, Victim::program},
        {"lektor under tutormenu killed", "tutormenu", {}, topics, Victim::child},
        {"pcrun of tutormenu killed", "tutormenu", {}, topics, Victim::runner},
    };
}

// The children of `pid` (started by its main thread, as all of ours are).
std::vector<pid_t> children_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    long child = 0;
    while (in >> child) out.push_back(static_cast<pid_t>(child));
    return out;
}

// Gone, or a zombie that only waits to be reaped.
bool is_gone(pid_t pid) {
    const char state = pctest::process_state(pid);
    return state == '\0' || state == 'Z';
}

bool all_gone_within(const std::vector<pid_t>& pids, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        bool gone = true;
        for (pid_t p : pids) gone = gone && is_gone(p);
        if (gone) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

struct Outcome {
    bool landed = false;  // the victim was still there when it was killed
    bool hang = false;
    std::string what;  // what went wrong, when anything did
    int exit_code = -1;
};

class Run {
public:
    Run(const Scenario& s, const std::string& stderr_path) {
        std::vector<std::string> text = {pctest::bin_dir() + "/pcrun", "--display", "none",
                                         "--timeout", std::to_string(kTimeoutSeconds),
                                         "--keys", s.keys, "--", pctest::bin_dir() + "/" + s.program};
        text.insert(text.end(), s.args.begin(), s.args.end());
        pcrun_ = pctest::start_child({.argv = text, .workdir = pctest::bin_dir(), .stderr_path = stderr_path});
        started_ = Clock::now();
    }

    pid_t pcrun() const { return pcrun_; }

    // Notes the program and its child as they appear (for the checks and the clean-up).
    void look() {
        if (program_ == 0) {
            const std::vector<pid_t> c = children_of(pcrun_);
            if (!c.empty()) program_ = c.front();
        }
        if (program_ != 0) {
            for (pid_t c : children_of(program_)) {
                if (std::find(children_.begin(), children_.end(), c) == children_.end()) {
                    children_.push_back(c);
                }
            }
        }
    }

    // The process to kill, once it exists; 0 while it does not (yet).
    pid_t victim(Victim v) {
        look();
        switch (v) {
            case Victim::runner: return pcrun_;
            case Victim::program: return program_;
            case Victim::child: return children_.empty() ? 0 : children_.back();
        }
        return 0;
    }

    // The newest child of the program still there, else `fallback`.
    pid_t living_child(pid_t fallback) {
        look();
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            if (!is_gone(*it)) return *it;
        }
        return fallback;
    }

    // True when pcrun ended within its limit; its exit code in `code`.
    bool wait_for_pcrun(int& code) {
        const auto deadline = started_ + kRunnerLimit;
        for (;;) {
            look();
            int status = 0;
            const pid_t got = waitpid(pcrun_, &status, WNOHANG);
            if (got == pcrun_) {
                reaped_ = true;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

    std::vector<pid_t> machine_processes() const {
        std::vector<pid_t> out = children_;
        if (program_ != 0) out.push_back(program_);
        return out;
    }

    // Whatever is still there after a failure is ended, by its own id.
    ~Run() {
        for (pid_t p : machine_processes()) {
            if (!is_gone(p)) kill(p, SIGKILL);
        }
        if (!reaped_) {
            kill(pcrun_, SIGKILL);
            waitpid(pcrun_, nullptr, 0);
        }
    }

private:
    pid_t pcrun_ = -1;
    pid_t program_ = 0;
    std::vector<pid_t> children_;
    Clock::time_point started_;
    bool reaped_ = false;
};

Outcome kill_once(const Scenario& s, milliseconds delay, const std::string& stderr_path) {
    Outcome o;
    Run run(s, stderr_path);
    if (run.pcrun() < 0) {
        o.what = "cannot fork";
        return o;
    }
    // The victim appears (the child only after the menu's first Enter), then lives `delay`.
    pid_t victim = 0;
    const auto appear_by = Clock::now() + std::chrono::seconds(10);
    while ((victim = run.victim(s.victim)) == 0 && !is_gone(run.pcrun()) && Clock::now() < appear_by) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    const auto kill_at = Clock::now() + delay;
    while (Clock::now() < kill_at) {
        run.look();
        std::this_thread::sleep_for(milliseconds(1));
    }
    // The menu's child of this moment: the first may have ended and another begun.
    if (s.victim == Victim::child) victim = run.living_child(victim);
    if (victim != 0 && !is_gone(victim)) o.landed = kill(victim, SIGKILL) == 0;

    if (!run.wait_for_pcrun(o.exit_code)) {
        o.hang = true;
        o.what = "pcrun did not end within its time-out";
        return o;
    }
    const Clock::duration limit = s.victim == Victim::runner ? kOrphanLimit : milliseconds(500);
    if (!all_gone_within(run.machine_processes(), limit)) {
        o.hang = true;
        o.what = "a process of the machine outlived pcrun";
        return o;
    }
    // The exit code says who ended: the program itself (0), or the kill of it.
    if (s.victim == Victim::child) {
        // tutormenu comes back from its killed lektor and ends at the last Esc.
        if (o.exit_code != 0) o.what = "tutormenu did not come back and end with 0";
    } else if (o.exit_code != 128 + SIGKILL && o.exit_code != 0) {
        o.what = "an exit code that is neither the program's own nor that of the kill";
    }
    return o;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RandomKills : public testing::TestWithParam<int> {};

TEST_P(RandomKills, EverySurvivorEndsWithinItsTimeout) {
    const char* runs_text = std::getenv("PC_RANDOM_KILLS");
    const int all_runs = runs_text != nullptr && *runs_text != '\0' ? std::atoi(runs_text) : 50;
    const int batch = GetParam();
    const int runs = all_runs / kBatches + (batch < all_runs % kBatches ? 1 : 0);
    const char* seed_text = std::getenv("PC_RANDOM_KILL_SEED");
    const unsigned seed = seed_text != nullptr && *seed_text != '\0'
                              ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10))
                              : std::random_device{}();
    SCOPED_TRACE("PC_RANDOM_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed + static_cast<unsigned>(batch));
    const std::vector<Scenario> all = scenarios();
    const std::string dir = pctest::make_temp_dir();
    int hangs = 0, landed = 0;
    for (int i = 0; i < runs && hangs < kMaxHangs; ++i) {
        const Scenario& s = all[random() % all.size()];
        const milliseconds delay(random() % 300);  // a run takes about 0.3 s
        const std::string stderr_path = dir + "/stderr-" + std::to_string(i);
        const Outcome o = kill_once(s, delay, stderr_path);
        if (o.hang) ++hangs;
        if (o.landed) ++landed;
        EXPECT_TRUE(o.what.empty()) << "run " << i << ", " << s.name << " after " << delay.count()
                                    << " ms: " << o.what << " (exit code " << o.exit_code
                                    << ")\n" << read_text(stderr_path);
    }
    EXPECT_EQ(hangs, 0);
    std::printf("%d runs, %d kills of a living process, %d hangs\n", runs, landed, hangs);
}

INSTANTIATE_TEST_SUITE_P(Batches, RandomKills, testing::Range(0, kBatches));

}  // namespace
