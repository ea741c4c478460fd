// Where the picture lies in the window: every mode is shown as a 4:3 picture, as it filled
// a PC monitor.
#pragma once

namespace host {

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How the picture is enlarged (PC_SCALE): `sharp` fills the largest 4:3 area of the window
// (whole-pixel enlargement, then a smooth step); `integer` takes the largest whole multiple
// of the picture's width that fits, and the whole multiple of its height nearest to 4:3.
enum class ScaleMode { sharp, integer };

// PC_SCALE's value ("sharp", "integer"); nullptr or "" is sharp. False for anything else.
bool parse_scale_mode(const char* text, ScaleMode* mode);

// The `picture_w` x `picture_h` picture's place, centred in a `window_w` x `window_h`
// window. A window too small for a whole multiple gets the picture fitted smoothly.
PictureRect picture_rect(int picture_w, int picture_h, int window_w, int window_h,
                         ScaleMode mode = ScaleMode::sharp);

// The scale of a new window for a 640-wide picture on a desktop of `desk_w` x `desk_h`:
// the largest whole number whose window takes at most 90% of the desktop, at least 1.
int initial_scale(int desk_w, int desk_h);

}  // namespace host
