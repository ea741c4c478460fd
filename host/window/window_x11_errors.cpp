/*
 * Filters Xlib errors through one process-wide handler that drops a single kind and forwards the
 * others.
 */
#include "host/window/window_x11_errors.h"

#include <SDL.h>  // SDL_VIDEO_DRIVER_X11

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler previous_handler = nullptr;
bool installed = false;

int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void pass_errors_of_gone_windows() {
    if (installed) return;
    // A second installation would get on_x_error back as the previous handler, which would then
    // call itself without end.
    installed = true;
    previous_handler = XSetErrorHandler(on_x_error);
}
#else
void pass_errors_of_gone_windows() {}
#endif

}  // namespace host
