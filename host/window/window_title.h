// The window's title: the program and the mode it shows ("kalderon — 640 × 480, 16
// colours"), and for a moment where a screenshot went.
#pragma once

#include <cstdint>
#include <string>

#include "pc/model/display.h"

namespace host {

std::string window_title(const pc::Screen& s);

// The title while it tells of a screenshot written to `path` (nullptr: none could be).
std::string screenshot_notice(const pc::Screen& s, const char* path);
// The title after a copy of the text screen to the clipboard.
enum class CopyResult : uint8_t { copied, no_text, failed };
std::string copy_notice(const pc::Screen& s, CopyResult result);

// The title once a recording has been written to `path` (nullptr: none could be).
std::string recording_notice(const pc::Screen& s, const char* path);

// The title that keeps a window open after its program failed: the reason (an end note such
// as "lektor: run-time error 2: file not found: x.txt", or "" for the exit code alone).
std::string ended_notice(const std::string& program, const std::string& reason, int exit_code);

// The title in Latin-1 for X's older WM_NAME, whose plain encoding that is: dashes become
// "-". False when another character has no Latin-1 form (the title is then set as UTF-8).
bool latin1_title(const std::string& title, std::string& latin1);

}  // namespace host
