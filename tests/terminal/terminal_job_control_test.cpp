// The keys the terminal front end keeps for itself, in tmux: Ctrl-Z stops every process of
// the machine and gives the shell its terminal back, `fg` resumes them all and draws the
// screen again with the cursor as it was; Ctrl-C three times within a second ends a machine
// whose program takes no keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pcrun_test.h"
#include "tests/terminal/pane_checks.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using termtest::PaneScreen;
using termtest::TmuxPane;

struct Process {
    int pid = 0, ppid = 0;
    char state = '?';
    std::string name;
};

std::vector<Process> all_processes() {
    std::vector<Process> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        Process p;
        p.pid = std::atoi(line.c_str());
        p.name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 1));
        rest >> p.state >> p.ppid;
        out.push_back(p);
    }
    return out;
}

// The processes below `root` whose name is one of the machine's (the runner and programs).
std::vector<Process> machine_below(int root) {
    std::vector<Process> all = all_processes(), found;
    std::vector<int> parents = {root};
    for (size_t i = 0; i < parents.size(); ++i) {
        for (const Process& p : all) {
            if (p.ppid != parents[i]) continue;
            parents.push_back(p.pid);
            if (p.name == "pcrun" || p.name == "pctestprog" || p.name == "lektor") found.push_back(p);
        }
    }
    return found;
}

std::string describe(const std::vector<Process>& ps) {
    std::string s;
    for (const Process& p : ps) s += p.name + " " + std::to_string(p.pid) + " " + p.state + "; ";
    return s.empty() ? "none" : s;
}

class JobControl : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
        if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
        bin_ = pctest::bin_dir();
        for (const char* p : {"pcrun", "pctestprog", "lektor", "text01.tp"}) {
            struct stat st;
            if (stat((bin_ + "/" + p).c_str(), &st) != 0) FAIL() << p << " is missing from the build";
        }
        dir_ = pctest::make_temp_dir();
    }
    // An interactive shell with job control in the pane, running `command` in the build's
    // folder of programs (where a program finds the programs it runs).
    void start_shell(TmuxPane& pane, const std::string& command) {
        ASSERT_TRUE(pane.start({"/bin/bash", "--norc", "--noprofile", "-i"}, bin_,
                               {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "COLORTERM=truecolor", "PS1=$ "}));
        ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("$ "); })) << "no shell prompt";
        pane.type(command);
        pane.send_keys({"Enter"});
    }
    std::string bin_, dir_;
};

// The runner with a program in a process group of its own, a program that runs another, and
// a program started by a script: all of them stop and go on together.
TEST_F(JobControl, CtrlZStopsTheWholeMachineAndFgResumesIt) {
    auto ref = pctest::run_pcrun({"--keys", "shot:" + dir_ + "/first.json Esc"}, "lektor", {"text01.tp"}, bin_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    const pctest::Shot first = pctest::read_shot(dir_ + "/first.json");
    struct Case {
        const char* what;
        std::string command;
        size_t processes;
        bool program_alone = false;  // SIGTSTP sent to the program alone instead of Ctrl-Z
    };
    const Case cases[] = {
        {"pcrun and lektor", bin_ + "/pcrun --display terminal -- " + bin_ + "/lektor text01.tp", 2},
        {"a program and the one it runs",
         "PC_DISPLAY=terminal " + bin_ + "/pctestprog write:spinning exec:spin", 2},
        {"SIGTSTP to lektor alone", bin_ + "/pcrun --display terminal -- " + bin_ + "/lektor text01.tp", 2, true},
        // The script stops with it, so the shell takes its terminal back and fg resumes both.
        {"lektor started by a script", "sh -c 'PC_DISPLAY=terminal " + bin_ + "/lektor text01.tp; true'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxPane pane;
        start_shell(pane, c.command);
        const int shell = std::stoi(pane.format("pane_pid"));
        std::vector<Process> ps;
        ASSERT_TRUE(pane.wait_for([&](const PaneScreen&) { return (ps = machine_below(shell)).size() == c.processes; }))
            << describe(ps);
        const bool viewer = c.command.find("lektor") != std::string::npos;
        std::string last;
        if (viewer) {
            ASSERT_TRUE(pane.wait_for([&](const PaneScreen& s) { return (last = termtest::text_difference(first, s)).empty(); }))
                << last;
        } else {
            ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("spinning"); }));
        }

        if (c.program_alone) {
            for (const Process& p : ps) {
                if (p.name == "lektor") {
                    ASSERT_EQ(kill(p.pid, SIGTSTP), 0);
                }
            }
        } else {
            pane.send_keys({"C-z"});
        }
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
            ps = machine_below(shell);
            bool stopped = ps.size() == c.processes;
            for (const Process& p : ps) stopped = stopped && p.state == 'T';
            return stopped && pane.format("alternate_on") == "0" && s.cursor_visible && s.has("Stopped");
        })) << describe(ps) << "; alternate screen " << pane.format("alternate_on");
        // Stopped, they stay stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const Process& p : machine_below(shell)) EXPECT_EQ(p.state, 'T') << p.name;

        pane.type("fg");
        pane.send_keys({"Enter"});
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen&) {
            ps = machine_below(shell);
            bool running = ps.size() == c.processes;
            for (const Process& p : ps) running = running && p.state != 'T';
            return running;
        })) << describe(ps);
        if (viewer) {
            // The page again, with the cursor hidden as lektor keeps it.
            EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) {
                return (last = termtest::text_difference(first, s)).empty() && pane.format("alternate_on") == "1";
            })) << last;
            pane.send_keys({"Escape"});
        } else {
            EXPECT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("spinning"); }));
            pane.send_keys({"C-c", "C-c", "C-c"});
        }
        EXPECT_TRUE(pane.wait_for([&](const PaneScreen&) { return machine_below(shell).empty(); }))
            << describe(machine_below(shell));
        pane.type("exit");
        pane.send_keys({"Enter"});
        // The shell's exit code is the machine's: 130 for Ctrl-C three times.
        EXPECT_EQ(pane.wait_for_end(), viewer ? 0 : 130);
    }
}

// Started without a shell that does job control (the pane's own command): nothing could resume
// a stopped machine, so Ctrl-Z stops nothing and the program goes on taking keys.
TEST_F(JobControl, CtrlZWithoutJobControlStopsNothing) {
    auto ref = pctest::run_pcrun({"--keys", "shot:" + dir_ + "/first.json Down shot:" + dir_ + "/down.json Esc"},
                                 "lektor", {"text01.tp"}, bin_);
    ASSERT_EQ(ref.exit_code, 0) << ref.stderr_text;
    TmuxPane pane;
    ASSERT_TRUE(pane.start({bin_ + "/lektor", "text01.tp"}, bin_, {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}));
    const int shell = std::stoi(pane.format("pane_pid"));
    // The first page is shown: the front end has the terminal and reads its keys.
    const pctest::Shot first = pctest::read_shot(dir_ + "/first.json");
    std::string last;
    ASSERT_TRUE(pane.wait_for([&](const PaneScreen& s) { return (last = termtest::text_difference(first, s)).empty(); }))
        << last;
    pane.send_keys({"C-z"});
    // Were the machine stopped by Ctrl-Z, the Down after it would never show.
    pane.send_keys({"Down"});
    const pctest::Shot down = pctest::read_shot(dir_ + "/down.json");
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) { return (last = termtest::text_difference(down, s)).empty(); }))
        << last;
    for (const Process& p : machine_below(shell)) EXPECT_NE(p.state, 'T') << p.name;
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_end(), 0);
}

// A program that spins and reads no keys, under the runner and on its own: three Ctrl-C within
// a second end the machine (the quit watchdog ends what does not stop by itself).
struct SpinningMachine {
    const char* name;
    bool under_pcrun;
    std::vector<std::string> args;  // pctestprog's
};

void PrintTo(const SpinningMachine& m, std::ostream* out) { *out << m.name; }

class CtrlCThreeTimes : public JobControl, public testing::WithParamInterface<SpinningMachine> {};

TEST_P(CtrlCThreeTimes, EndsAMachineThatTakesNoKeys) {
    const SpinningMachine& machine = GetParam();
    std::vector<std::string> argv;
    if (machine.under_pcrun) argv = {bin_ + "/pcrun", "--display", "terminal", "--"};
    argv.push_back(bin_ + "/pctestprog");
    argv.insert(argv.end(), machine.args.begin(), machine.args.end());
    TmuxPane pane;
    ASSERT_TRUE(pane.start(argv, bin_, {"PC_DISPLAY=terminal", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}));
    ASSERT_TRUE(pane.wait_for([](const PaneScreen& s) { return s.has("spinning"); }));
    const int shell = std::stoi(pane.format("pane_pid"));
    if (argv.back() == "spin-locked") {
        pane.send_keys({"x"});  // the program takes the lock after this key and keeps it
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const Process& p : machine_below(shell)) {
            if (p.name == "pctestprog") {
                ASSERT_EQ(kill(p.pid, SIGSTOP), 0);
            }
        }
    }
    // Two are not enough.
    pane.send_keys({"C-c", "C-c"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(pane.ended(nullptr));
    pane.send_keys({"C-c", "C-c", "C-c"});
    EXPECT_EQ(pane.wait_for_end(std::chrono::seconds(10)), 130) << "the machine did not end by the way out";
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen&) { return machine_below(shell).empty(); }))
        << describe(machine_below(shell));
    EXPECT_TRUE(pane.wait_for([&](const PaneScreen& s) { return pane.format("alternate_on") == "0" && s.cursor_visible; }));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CtrlCThreeTimes,
    testing::Values(SpinningMachine{"under_pcrun", true, {"write:spinning", "spin"}},
                    SpinningMachine{"on_its_own", false, {"write:spinning", "exec:spin"}},
                    // Stopped while it holds the machine's lock: the front end still reads the keys.
                    SpinningMachine{"stopped_holding_the_lock", true, {"write:spinning", "key", "spin-locked"}}),
    [](const testing::TestParamInfo<SpinningMachine>& instance) { return std::string(instance.param.name); });

}  // namespace
