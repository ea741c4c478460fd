// Plays a key script against a machine: answers each report of the program's host link.
//
// A key goes into the BIOS buffer when the program waits for a key with the buffer empty,
// or, after poll:N / frame:N, at the N-th key-waiting test / retrace start counted from the
// moment the step before it was done (or earlier, when the program waits for a key first).
// A shot is taken at the program's next report once the step before it is done.
#pragma once

#include <string>
#include <vector>

#include "host/key_script.h"
#include "pc/model/display.h"

namespace host {

class ScriptPlayer {
public:
    // `typing_possible`: a person can type on a shown display, so a script that has run out
    // hands the keyboard over instead of ending the program.
    ScriptPlayer(std::vector<ScriptStep> steps, bool typing_possible);

    // Before the program starts: sets the machine up for the script (lock held).
    void begin(pc::Machine& m);

    enum class Outcome { answered, ran_out };
    // Answers the report that is waiting (pc::waiting_report), with the lock held.
    // ran_out: the program waits for a key that the script no longer has and nobody can
    // type; the report is left unanswered.
    Outcome answer(pc::Machine& m);

    bool finished() const { return next_ >= steps_.size(); }
    // The next step to take; nullptr once finished.
    const ScriptStep* next() const { return finished() ? nullptr : &steps_[next_]; }
    // The steps not yet taken (to hand the script on to a player in another place).
    std::vector<ScriptStep> rest() const { return {steps_.begin() + static_cast<long>(next_), steps_.end()}; }
    // A shot:FILE of the script could not be written.
    bool shot_failed() const { return shot_failed_; }

private:
    void arm(pc::Machine& m);                 // countdowns for the next step
    void perform(pc::Machine& m);             // the next step, then arm the one after
    void take_shot(const pc::Machine& m, const std::string& file);

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool typing_possible_;
    bool shot_failed_ = false;
};

// Writes a screenshot and reports a failure on standard error as pcrun's (lock held). False
// when it could not be written.
bool take_screenshot(const pc::Machine& m, const std::string& file);

}  // namespace host
