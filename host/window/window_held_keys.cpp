/*
 * KeymapNotify fills a table of the keys down at focus, a KeyPress of a marked key arms
 * drop_next_, and the next SDL key-down uses it up. A KeyRelease clears the mark.
 */
#include "host/window/window_held_keys.h"

namespace host {

void HeldKeys::enable() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void HeldKeys::system_event(const SDL_SysWMmsg& msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (msg.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg.msg.x11.event;
    switch (x.type) {
        case KeymapNotify:  // follows every FocusIn: the keys down as the focus came
            for (int code = 8; code < 256; ++code) {
                // One bit a key code: code 38 is bit 6 of byte 4.
                held_[code] = (x.xkeymap.key_vector[code / 8] >> (code % 8)) & 1;
            }
            break;
        case KeyPress:
            drop_next_ = x.xkey.keycode < 256 && held_[x.xkey.keycode];
            break;
        case KeyRelease:
            if (x.xkey.keycode < 256) held_[x.xkey.keycode] = false;
            break;
        default:
            break;
    }
#else
    (void)msg;
#endif
}

bool HeldKeys::drop(const SDL_Event& e) {
    if (!drop_next_) return false;
    // Other events leave drop_next_ armed for the key-down.
    if (e.type == SDL_KEYDOWN) {
        drop_next_ = false;
        return true;
    }
    return false;
}

}  // namespace host
