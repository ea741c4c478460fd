/*
 * Turns taken keys into script steps, collected apart from the script so that a count too large
 * leaves it untouched.
 */
#include "host/taken_keys_script.h"

#include "host/key_script.h"

namespace host {

bool append_taken_keys(std::string& script, const pc::TakenKey* keys, size_t count) {
    constexpr uint64_t kMaxCount = 999999999;  // the script's counts have at most nine digits
    std::string steps;
    for (size_t i = 0; i < count; ++i) {
        const pc::TakenKey& k = keys[i];
        if (k.count > kMaxCount) return false;
        // Text already in the script also needs the blank, so calls can follow one another.
        if (!script.empty() || !steps.empty()) steps += ' ';
        if (k.by == pc::TakenBy::poll) steps += "poll:" + std::to_string(k.count) + ' ';
        steps += key_script_token(k.word);
    }
    script += steps;
    return true;
}

}  // namespace host
