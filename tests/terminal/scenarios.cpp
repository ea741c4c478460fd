#include "tests/terminal/scenarios.h"

#include <utility>

namespace termtest {
namespace {

// A tmux key name as the key script spells it.
std::string script_key(const std::string& tmux_key) {
    static const std::pair<const char*, const char*> kRenamed[] = {{"Escape", "Esc"}, {"KPEnter", "KpEnter"}};
    for (const auto& [tmux, script] : kRenamed) {
        if (tmux_key == tmux) return script;
    }
    return tmux_key;
}

std::vector<Scenario> make_scenarios() {
    const std::vector<ScenarioStep> lektor = {
        // The cursor is hidden: the first rows stay in view.
        {{}, "first.json", "first page", 0},
        {{"Down", "Down", "Down"}, "scrolled.json", "three lines down", 0},
        {{"Enter"}, "info.json", "information box"},
        {{"Escape"}, "", ""},
    };
    return {
        // The keypad's Enter is a key of its own, which the help screen ignores: one page on.
        {"kalderon_help_and_mode_list", "kalderon", {}, false, {},
         {{{}, "help.json", "help screen"},
          {{"KPEnter", "Enter"}, "list1.json", "first list page"},
          {{"Enter"}, "list2.json", "second list page"},
          {{"Escape"}, "", ""}}},
        {"lektor_scrolled_and_information_box", "lektor", {"text01.tp"}, true, {"TERM=tmux-256color"}, lektor},
        // Eight colours, the bright ones in bold.
        {"lektor_in_eight_colours", "lektor", {"text01.tp"}, true, {"TERM=screen"}, lektor},
        // Keys reach the child program too.
        {"tutormenu_starts_lektor_and_comes_back", "tutormenu", {}, true, {},
         {{{}, "menu.json", "menu"},
          {{"Down", "Down", "Enter"}, "viewer.json", "lektor on the third topic"},
          {{"Down"}, "viewer_down.json", "lektor one line down"},
          {{"Escape"}, "back.json", "menu again"},
          {{"Escape"}, "", ""}}},
    };
}

}  // namespace

const std::vector<Scenario>& text_scenarios() {
    static const std::vector<Scenario> scenarios = make_scenarios();
    return scenarios;
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

std::string key_script(const Scenario& s, const std::string& dir) {
    std::string script;
    for (const ScenarioStep& step : s.steps) {
        for (const std::string& key : step.keys) script += (script.empty() ? "" : " ") + script_key(key);
        if (!step.shot.empty()) script += (script.empty() ? "shot:" : " shot:") + dir + "/" + step.shot;
    }
    return script;
}

}  // namespace termtest
