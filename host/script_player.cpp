// Answering the program's reports from the key script.
#include "host/script_player.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "host/screenshot.h"
#include "pc/model/display.h"
#include "pc/model/quoted_text.h"
#include "pc/model/runner_link.h"

namespace host {

bool take_screenshot(const pc::Machine& m, const std::string& file) {
    auto screen = std::make_unique<pc::Screen>();
    pc::take_snapshot_locked(m, *screen);
    std::string error;
    if (write_screenshot(*screen, file, error)) return true;
    std::fprintf(stderr, "pcrun: %s\n", pc::quoted_text(error).c_str());
    return false;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, bool typing_possible)
    : steps_(std::move(steps)), typing_possible_(typing_possible) {}

void ScriptPlayer::begin(pc::Machine& m) {
    pc::drive_by_script(m, true);
    arm(m);
}

void ScriptPlayer::arm(pc::Machine& m) {
    int32_t polls = -1, frames = -1;
    if (!finished()) {
        const ScriptStep& s = steps_[next_];
        if (s.trigger == ScriptStep::Trigger::poll) polls = s.count;
        if (s.trigger == ScriptStep::Trigger::frame) frames = s.count;
    }
    pc::count_to_report(m, polls, frames);
}

void ScriptPlayer::take_shot(const pc::Machine& m, const std::string& file) {
    if (!take_screenshot(m, file)) shot_failed_ = true;
}

void ScriptPlayer::perform(pc::Machine& m) {
    const ScriptStep& s = steps_[next_++];
    if (s.kind == ScriptStep::Kind::key) {
        pc::push_key_locked(m, s.word);
    } else {
        take_shot(m, s.file);
    }
    arm(m);
}

ScriptPlayer::Outcome ScriptPlayer::answer(pc::Machine& m) {
    switch (pc::waiting_report(m)) {
        case pc::RunnerReport::key_wait:
            // A key typed on the display may have come in meanwhile.
            if (pc::key_in_buffer(m)) break;
            // Shots first, as many as stand here; then a key, whatever its trigger.
            while (!finished() && steps_[next_].kind == ScriptStep::Kind::shot) perform(m);
            if (!finished()) {
                perform(m);
                break;
            }
            if (!typing_possible_) return Outcome::ran_out;
            pc::drive_by_script(m, false);  // from here on the person at the display types
            break;
        case pc::RunnerReport::poll:
            if (!finished() && steps_[next_].trigger == ScriptStep::Trigger::poll &&
                pc::poll_count_reached(m)) {
                perform(m);
            }
            break;
        case pc::RunnerReport::frame:
            if (!finished() && steps_[next_].trigger == ScriptStep::Trigger::frame &&
                pc::frame_count_reached(m)) {
                perform(m);
            }
            break;
        case pc::RunnerReport::exit:
            // The end screen is the last chance for the shots that stand next.
            while (!finished() && steps_[next_].kind == ScriptStep::Kind::shot) perform(m);
            break;
        case pc::RunnerReport::none:
            break;
    }
    pc::answer_report(m);
    return Outcome::answered;
}

}  // namespace host
