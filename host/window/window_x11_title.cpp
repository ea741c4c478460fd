#include "host/window/window_x11_title.h"

#include <SDL_syswm.h>

#include "host/window/window_title.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

namespace host {

void set_utf8_title(SDL_Window* window, const std::string& title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, info.info.x11.window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    // The older WM_NAME and WM_ICON_NAME in Latin-1 (STRING), their plain encoding, where the
    // title has a Latin-1 form; else as UTF-8, which current readers of them understand.
    std::string latin1;
    const bool plain = latin1_title(title, latin1);
    const std::string& legacy = plain ? latin1 : title;
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(legacy.data()));
    text.encoding = plain ? XA_STRING : utf8;
    text.format = 8;
    text.nitems = legacy.size();
    XSetWMName(d, info.info.x11.window, &text);
    XSetWMIconName(d, info.info.x11.window, &text);
    XFlush(d);
#else
    (void)window;
    (void)title;
#endif
}

}  // namespace host
