// The explorer from start to end: processor check, help screen, mode choice, and the cycle of
// drawing a picture and acting on keys over it.
#pragma once

#include <cstdint>

namespace kalderon {

// `argument_count` arguments were given; `arguments` holds the first four (missing ones as
// ""). Returns the exit status: 0 when the user ends it, 1 on a processor older than an 80386.
int run_explorer(int argument_count, const char* const arguments[4]);

}  // namespace kalderon
