// Answering the program's reports from the key script.
#include "host/script_player.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "host/screenshot.h"
#include "pc/host_link.h"

namespace host {

bool take_screenshot(const pc::Machine& m, const std::string& file) {
    auto screen = std::make_unique<pc::Screen>();
    pc::take_snapshot_locked(m, *screen);
    std::string error;
    if (write_screenshot(*screen, file, error)) return true;
    std::fprintf(stderr, "pcrun: %s\n", error.c_str());
    return false;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, bool typing_possible)
    : steps_(std::move(steps)), typing_possible_(typing_possible) {}

void ScriptPlayer::begin(pc::Machine& m) {
    m.link.scripted = 1;
    arm(m);
}

void ScriptPlayer::arm(pc::Machine& m) {
    m.link.poll_countdown = -1;
    m.link.frame_countdown = -1;
    if (finished()) return;
    const ScriptStep& s = steps_[next_];
    if (s.trigger == ScriptStep::Trigger::poll) m.link.poll_countdown = s.count;
    if (s.trigger == ScriptStep::Trigger::frame) m.link.frame_countdown = s.count;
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
    const auto request = static_cast<pc::LinkRequest>(m.link.request);
    switch (request) {
        case pc::LinkRequest::key_wait:
            // A key typed on the display may have come in meanwhile.
            if (m.key_head != m.key_tail) break;
            // Shots first, as many as stand here; then a key, whatever its trigger.
            while (!finished() && steps_[next_].kind == ScriptStep::Kind::shot) perform(m);
            if (!finished()) {
                perform(m);
                break;
            }
            if (!typing_possible_) return Outcome::ran_out;
            m.link.scripted = 0;  // from here on the person at the display types
            break;
        case pc::LinkRequest::poll:
            if (!finished() && steps_[next_].trigger == ScriptStep::Trigger::poll &&
                m.link.poll_countdown == 0) {
                perform(m);
            }
            break;
        case pc::LinkRequest::frame:
            if (!finished() && steps_[next_].trigger == ScriptStep::Trigger::frame &&
                m.link.frame_countdown == 0) {
                perform(m);
            }
            break;
        case pc::LinkRequest::exit:
            // The end screen is the last chance for the shots that stand next.
            while (!finished() && steps_[next_].kind == ScriptStep::Kind::shot) perform(m);
            break;
        case pc::LinkRequest::none:
            break;
    }
    m.link.answer_seq = m.link.request_seq;
    pc::signal_change(m);
    return Outcome::answered;
}

}  // namespace host
