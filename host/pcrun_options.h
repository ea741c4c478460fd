// pcrun's command line: its options and the program to run.
#pragma once

#include <string>
#include <vector>

#include "host/key_script.h"
#include "pc/model/runner_link.h"

namespace host {

// pcrun's own exit codes: it ended the program (timeout, or the key script ran out while the
// program waited for a key), or it could not start the program (also: a screenshot or the
// transcript could not be written, found before the start or when the shot was taken).
constexpr int kEndedByRunner = 124;
constexpr int kCannotStart = 125;

struct RunOptions {
    std::string display = "auto";
    std::vector<ScriptStep> steps;
    std::string shot;
    std::string transcript;
    std::string record;  // --record: the animated GIF
    pc::CpuModel cpu = pc::CpuModel::i80386_v86;
    bool enhanced_keyboard = true;
    double timeout = -1;  // seconds (> 0 when given); < 0: the default of the display
    std::vector<std::string> command;  // PROGRAM ARGS...
};

// The options and the command; a bad option, a missing program, a --keys-file that is not a
// regular file of at most 1 MiB or a --shot that could not be written is reported on standard
// error and ends pcrun with kCannotStart (--help prints the usage and the help, --version the
// version, and either ends it with 0).
RunOptions parse_run_options(int argc, char** argv);

// The same without a word or an end: what the command line asks for, the options in `o`, or
// the reason it is refused in `error`.
enum class OptionsRead { run, help, version, refused };
OptionsRead read_run_options(int argc, char** argv, RunOptions& o, std::string& error);

// Reports `text` as pcrun's and ends it with kCannotStart.
[[noreturn]] void fail(const std::string& text);

}  // namespace host
