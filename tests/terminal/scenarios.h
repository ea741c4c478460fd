// Runs of the programs written once: the keys typed and the screens to be seen after them. A
// test plays a scenario through pcrun --display none first, taking a screenshot at each
// screen, and then in a terminal, where the same keys must bring the same screens.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace termtest {

struct ScenarioStep {
    std::vector<std::string> keys;  // tmux key names (Enter, Escape, Down, KPEnter ...)
    std::string shot;               // then this screen, a .json name; "": the program ends
    std::string what;               // for messages
    // In a terminal of 24 rows, which rows of the 25 show: 0 the first 24, 1 the last 24, -1
    // either (the view follows the cursor and the rows that change).
    int first_row_of_24 = -1;
};

struct Scenario {
    std::string name;  // a test name: letters, digits and _
    std::string program;
    std::vector<std::string> args;
    bool in_bin;                // runs in the build's program folder (the topic files), else in a fresh one
    std::vector<std::string> env;  // for the terminal, beside the test's own
    std::vector<ScenarioStep> steps;
};

// The scenarios of the text screens: kalderon's help and mode list, lektor's scrolling and
// information box (in a terminal of 256 colours and in one of 8), tutormenu starting lektor.
const std::vector<Scenario>& text_scenarios();

void PrintTo(const Scenario& s, std::ostream* out);

// The key script for pcrun that plays `s` and writes each step's screen into `dir`.
std::string key_script(const Scenario& s, const std::string& dir);

}  // namespace termtest
