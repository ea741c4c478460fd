// Keys that were already down when the window gained focus: the Enter that started the
// program from a shell, a key held in another window. They are not presses; a key counts
// from its next press.
//
// The X server tells, with every focus it gives, which keys are down at that moment
// (KeymapNotify). A held key then reaches the window as presses of its automatic repeat,
// which SDL cannot tell from a real press; each press comes as the X event first and SDL's
// key event right after it, so the X event says whether to drop the SDL one.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

class HeldKeys {
public:
    // Call once after SDL's video is up: the X events are wanted.
    static void enable();
    // An SDL_SYSWMEVENT.
    void system_event(const SDL_SysWMmsg& msg);
    // For every other event: true when it is the key event of a held key's press (drop it,
    // and the text it types).
    bool drop(const SDL_Event& e);

private:
    bool held_[256] = {};  // by X key code
    bool drop_next_ = false;
};

}  // namespace host
