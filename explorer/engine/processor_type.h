// The class of processor: 86, 186, 286 or 386, negated when protection is enabled.
#pragma once

#include <cstdint>

namespace kalderon {

int16_t processor_type();

}  // namespace kalderon
