// Where the picture lies in the window: every mode is shown as a 4:3 picture, as it filled
// a PC monitor, at a whole-number multiple of its width when the window allows one.
#pragma once

namespace host {

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The picture of `picture_width` pixels a row, shown 4:3 and centred in a window of
// `window_w` x `window_h` pixels: the largest whole multiple of the width that fits; a
// window too small for one gets the picture scaled down to fit.
PictureRect picture_rect(int picture_width, int window_w, int window_h);

// The scale of a new window for a 640-wide picture on a desktop of `desk_w` x `desk_h`:
// the largest whole number whose window takes at most 90% of the desktop, at least 1.
int initial_scale(int desk_w, int desk_h);

// The factor by which the picture is first enlarged by whole pixels before it is smoothed to
// `rect`, so that pixel edges stay sharp: the smallest whole number at least as large as
// the enlargement in either direction, bounded so the result fits `max_texture` pixels.
int sharp_factor(int picture_w, int picture_h, const PictureRect& rect, int max_texture);

}  // namespace host
