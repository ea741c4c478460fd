#include "host/window/window_title.h"

namespace host {
namespace {

std::string program_of(const pc::Screen& s) { return s.program[0] ? s.program : "PC"; }

}  // namespace

std::string window_title(const pc::Screen& s) {
    std::string t = program_of(s) + " \u2014 ";
    if (s.text) {
        t += std::to_string(pc::kTextColumns) + " \u00d7 " + std::to_string(pc::kTextRows) +
             " text";
    } else {
        t += std::to_string(s.width) + " \u00d7 " + std::to_string(s.height) + ", " +
             std::to_string(s.colors) + " colours";
    }
    return t;
}

std::string screenshot_notice(const pc::Screen& s, const char* path) {
    if (path == nullptr) return program_of(s) + " \u2014 no screenshot could be written";
    return program_of(s) + " \u2014 screenshot written to " + path;
}

std::string copy_notice(const pc::Screen& s, CopyResult result) {
    switch (result) {
        case CopyResult::copied: return program_of(s) + " \u2014 the text screen was copied to the clipboard";
        case CopyResult::no_text: return program_of(s) + " \u2014 no text to copy: a graphics mode shows a picture";
        case CopyResult::failed: break;
    }
    return program_of(s) + " \u2014 the clipboard could not be set";
}

std::string recording_notice(const pc::Screen& s, const char* path) {
    return program_of(s) + " \u2014 recording written to " + path;
}

}  // namespace host
