// The keys the programs took (pc/model/taken_keys.h) written as a key script that gives
// each again where it was given: "poll:N KEY" for a key found by a key-waiting test (a
// drawing's or an animation's), the key alone for one a program waited for.
#pragma once

#include <cstddef>
#include <string>

#include "pc/model/taken_keys.h"

namespace host {

// Appends the steps of `keys` to `script`, a blank between steps. False (and nothing
// appended) when a count is beyond what a script can say (nine digits).
bool append_taken_keys(std::string& script, const pc::TakenKey* keys, size_t count);

}  // namespace host
