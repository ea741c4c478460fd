// The window's own icon: the program's desktop icon as a 64 x 64 PNG from the icon folder of
// the tree the executable lies in (PREFIX/share/icons/hicolor/64x64/apps/, also in a build
// folder), for window managers that show a window's icon where no desktop entry is known.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// Sets the icon of `window`; leaves it unset when there is no icon file or it cannot be read.
void set_window_icon(SDL_Window* window, const std::string& program);

}  // namespace host
