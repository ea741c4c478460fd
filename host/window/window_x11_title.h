// The title as UTF-8 for X window managers. SDL converts a title through the process's
// locale, and programs run in the C locale, so "—" and "×" would come out garbled; the
// window manager reads _NET_WM_NAME first, which is set here as it is, and the older WM_NAME
// and WM_ICON_NAME in Latin-1 where the title has a Latin-1 form (latin1_title), else UTF-8.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// Sets _NET_WM_NAME, WM_NAME and WM_ICON_NAME of an X window; does nothing for other systems.
void set_utf8_title(SDL_Window* window, const std::string& title);

}  // namespace host
