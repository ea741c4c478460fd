/*
 * Works out, in whole pixels, where the 4:3 picture lies in the window. picture_rect picks a size
 * by mode and leaves the placing to centred; integer mode falls through to the smooth fit when no
 * whole multiple fits. Nothing is kept between calls.
 */
#include "host/window/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

PictureRect centred(int w, int h, int window_w, int window_h) {
    PictureRect r;
    r.w = w;
    r.h = h;
    r.x = (window_w - w) / 2;
    r.y = (window_h - h) / 2;
    return r;
}

}  // namespace

// On false, `*mode` keeps the value it had.
bool parse_scale_mode(const char* text, ScaleMode* mode) {
    if (text == nullptr || *text == '\0' || std::strcmp(text, "sharp") == 0) {
        *mode = ScaleMode::sharp;
        return true;
    }
    if (std::strcmp(text, "integer") == 0) {
        *mode = ScaleMode::integer;
        return true;
    }
    return false;
}

PictureRect picture_rect(int picture_w, int picture_h, int window_w, int window_h,
                         ScaleMode mode) {
    if (picture_w <= 0 || picture_h <= 0 || window_w <= 0 || window_h <= 0) return {};
    if (mode == ScaleMode::integer) {
        const int shown_h = std::max(picture_w * 3 / 4, 1);  // the 4:3 height for the width
        // 320x200 in 1280x960: the 4:3 height is 240, so kx = min(4, 4) = 4.
        const int kx = std::min(window_w / picture_w, window_h / shown_h);
        if (kx >= 1) {
            int ky = static_cast<int>(std::lround(static_cast<double>(kx) * shown_h / picture_h));
            // Rounding up can overshoot the window: there 4 * 240 / 200 = 4.8 gives 5, but only
            // 960 / 200 = 4 rows fit, so ky drops to 4.
            ky = std::clamp(ky, 1, std::max(window_h / picture_h, 1));
            // Fails only when the picture at 1x is already taller than the window.
            if (picture_h * ky <= window_h) {
                return centred(picture_w * kx, picture_h * ky, window_w, window_h);
            }
        }
    }
    // The largest 4:3 area of the window.
    int w = std::min(window_w, static_cast<int>(static_cast<int64_t>(window_h) * 4 / 3));
    int h = std::min(window_h, static_cast<int>(std::lround(w * 3.0 / 4.0)));
    return centred(std::max(w, 1), std::max(h, 1), window_w, window_h);
}

int initial_scale(int desk_w, int desk_h) {
    // 1920x1080 gives min(1728 / 640, 972 / 480) = 2.
    int s = std::min(desk_w * 9 / 10 / 640, desk_h * 9 / 10 / 480);
    return std::max(s, 1);
}

}  // namespace host
