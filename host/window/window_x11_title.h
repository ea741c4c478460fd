// The title as UTF-8 for X window managers. SDL converts a title through the process's
// locale, and programs run in the C locale, so "—" and "×" would come out garbled; the
// window manager reads _NET_WM_NAME first, which is set here as it is.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// Sets _NET_WM_NAME of an X window; does nothing for other systems.
void set_utf8_title(SDL_Window* window, const std::string& title);

}  // namespace host
