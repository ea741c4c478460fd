// Any bytes as pcrun's command line (the arguments split at NUL bytes): the reading ends on
// every input with the options, help, the version or a reason, and what it takes is sound.
// Names that could reach files are kept inside a folder of the run's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pcrun_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"pcrun"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    args.push_back(arg);
    // No file outside: a name the options open or look at stays a name that does not exist.
    for (std::string& a : args) {
        if (a.find('/') != std::string::npos) a = "no-such-folder-of-the-fuzzer/" + a;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    host::RunOptions o;
    std::string error;
    switch (host::read_run_options(static_cast<int>(args.size()), argv.data(), o, error)) {
        case host::OptionsRead::run:
            if (o.command.empty() || !(o.timeout < 0 || (o.timeout > 0 && o.timeout <= 1e7))) __builtin_trap();
            if (o.display != "auto" && o.display != "window" && o.display != "terminal" && o.display != "none") {
                __builtin_trap();
            }
            break;
        case host::OptionsRead::refused:
            if (error.empty()) __builtin_trap();
            break;
        case host::OptionsRead::help:
        case host::OptionsRead::version:
            break;
    }
    return 0;
}
