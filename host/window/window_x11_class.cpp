#include "host/window/window_x11_class.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace host {

std::string window_class(const std::string& program) {
    return std::string(PC_DESKTOP_ENTRY_PREFIX) + (program.empty() ? "PC" : program);
}

void set_window_class(SDL_Window* window, const std::string& program) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    std::string instance = program.empty() ? "PC" : program;
    std::string cls = window_class(program);
    XClassHint hint{instance.data(), cls.data()};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
    XFlush(info.info.x11.display);
#else
    (void)window;
    (void)program;
#endif
}

}  // namespace host
