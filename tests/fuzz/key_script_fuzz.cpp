// Any bytes as a key script: the parser ends on every input, and what it takes or refuses is
// whole: a refusal leaves no step and names its reason, every step taken is a key or a shot.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptStep> steps;
    std::string error;
    if (!host::parse_key_script(text, steps, error)) {
        if (!steps.empty() || error.empty()) __builtin_trap();
        // Control bytes of the script never reach a message unquoted.
        for (const char c : error) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n') __builtin_trap();
        }
        return 0;
    }
    for (const host::ScriptStep& s : steps) {
        if (s.kind == host::ScriptStep::Kind::shot && s.file.empty()) __builtin_trap();
    }
    return 0;
}
