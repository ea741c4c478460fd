// The window's class for X (WM_CLASS): the program's name as the instance and its desktop
// entry's name as the class, so that docks and task bars tie the window to the entry
// (StartupWMClass) and show its name and icon.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// Sets WM_CLASS of an X window that is not yet shown (the class: "pcrevival-kalderon" for
// kalderon); does nothing for other systems.
void set_window_class(SDL_Window* window, const std::string& program);

}  // namespace host
