// One keystroke as a single code: the character, or 1000 + the scan code of an extended key.
#pragma once

#include <cstdint>

namespace kalderon {

int16_t read_key();

}  // namespace kalderon
