/*
 * Names an X window for the desktop through Xlib, using the display and window that SDL reports;
 * builds without SDL's X11 driver do nothing.
 */
#include "host/window/window_x11_class.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace host {

void set_window_class(SDL_Window* window, const std::string& program) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version first and fails when it is not set.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    std::string instance = program;
    std::string cls = PC_DESKTOP_ENTRY_PREFIX + program;  // "pcrevival-kalderon" for kalderon
    XClassHint hint{instance.data(), cls.data()};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
    XFlush(info.info.x11.display);
#else
    (void)window;
    (void)program;
#endif
}

}  // namespace host
