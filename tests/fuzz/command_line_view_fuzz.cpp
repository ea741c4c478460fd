// Any bytes as kalderon's four numbers (split at NUL bytes; missing ones empty): every input
// gives a view inside the ranges, each edge its own value or its default, xmax and ymin
// widened by 100 units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "explorer/command_line_view.h"
#include "explorer/current_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string parts[4];
    int n = 0;
    for (size_t i = 0; i < size && n < 4; ++i) {
        if (data[i] == 0) ++n;
        else parts[n] += static_cast<char>(data[i]);
    }
    const char* arguments[4] = {parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str()};
    kalderon::set_command_line_view(arguments);
    constexpr int32_t one = kalderon::kFixedOne;
    const bool inside = kalderon::xmin >= -2 * one && kalderon::xmin <= one &&
                        kalderon::xmax >= -2 * one + 100 && kalderon::xmax <= one + 100 &&
                        kalderon::ymin >= -3 * (one / 2) - 100 && kalderon::ymin <= 3 * (one / 2) - 100 &&
                        kalderon::ymax >= -3 * (one / 2) && kalderon::ymax <= 3 * (one / 2);
    if (!inside) __builtin_trap();
    return 0;
}
