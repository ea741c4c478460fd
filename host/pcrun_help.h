// pcrun's help, after the lines of its options, and its version.
#pragma once

namespace host {

extern const char kPcrunHelp[];
extern const char kPcrunVersion[];

}  // namespace host
