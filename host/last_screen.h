// The last text screen of a machine, as printed on the host's terminal when a program ends.
#pragma once

#include <string>

#include "pc/model/display.h"

namespace host {

// The text screen up to the cursor's row as it shows (screen_text.h: hidden text blank),
// blanks at the ends of rows and empty rows at the end left out, as UTF-8 lines. On a graphics screen: the text that teletype output wrote
// over it (such as a run-time error report), its empty rows left out.
std::string last_text_screen(const pc::Screen& s);

}  // namespace host
