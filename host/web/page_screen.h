// The page's last snapshot of the foreground machine's screen (the picture in the canvas),
// for the parts of the page's front end beside page_front_end.cpp.
#pragma once

#include "pc/model/display.h"

namespace host {

const pc::Screen& page_screen();

}  // namespace host
