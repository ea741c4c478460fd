/*
 * Builds the one-line titles that tell what the window shows or what just happened, the program's
 * name first and then a dash. The functions keep no state: the caller passes in the facts and
 * decides how long a title stays. latin1_title turns a finished title into single bytes for X and
 * reports when that cannot be done.
 */
#include "host/window/window_title.h"

#include "host/utf8.h"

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
    if (path == nullptr) return program_of(s) + " \u2014 no recording could be written";
    return program_of(s) + " \u2014 recording written to " + path;
}

std::string ended_notice(const std::string& program, const std::string& reason, int exit_code) {
    std::string why = reason;
    // The title already opens with the program's name, so a reason that repeats it loses it: for
    // "lektor", 6 + 2 characters go and "run-time error 2: ..." stays. A reason of nothing but
    // that prefix becomes empty and gets the exit code.
    if (why.rfind(program + ": ", 0) == 0) why.erase(0, program.size() + 2);
    if (why.empty()) why = "ended with exit code " + std::to_string(exit_code);
    return program + " \u2014 " + why + " (a key closes the window)";
}

bool latin1_title(const std::string& title, std::string& latin1) {
    latin1.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(title.data());
    for (size_t at = 0; at < title.size();) {
        const Utf8Char c = decode_utf8(bytes + at, title.size() - at);
        if (c.status != Utf8Char::ok) return false;
        at += c.length;
        if (c.code_point == U'\u2013' || c.code_point == U'\u2014') {
            latin1 += '-';
        } else if (c.code_point < 0x100) {
            // Latin-1 numbers its characters as the first 256 code points, so "×" (U+00D7) becomes
            // the single byte D7h.
            latin1 += static_cast<char>(static_cast<uint8_t>(c.code_point));
        } else {
            // `latin1` then holds just the part before this character, so the caller must not use
            // it.
            return false;
        }
    }
    return true;
}

}  // namespace host
