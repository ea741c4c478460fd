#include "host/window/window_layout.h"

#include <algorithm>

namespace host {

PictureRect picture_rect(int picture_width, int window_w, int window_h) {
    PictureRect r;
    if (picture_width <= 0 || window_w <= 0 || window_h <= 0) return r;
    // The 4:3 picture's height for its width, in whole pixels.
    int shown_h = picture_width * 3 / 4;
    int scale = std::min(window_w / picture_width, window_h / std::max(shown_h, 1));
    if (scale >= 1) {
        r.w = picture_width * scale;
        r.h = shown_h * scale;
    } else {
        r.w = std::min(window_w, window_h * 4 / 3);
        r.h = r.w * 3 / 4;
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

int initial_scale(int desk_w, int desk_h) {
    int s = std::min(desk_w * 9 / 10 / 640, desk_h * 9 / 10 / 480);
    return std::max(s, 1);
}

int sharp_factor(int picture_w, int picture_h, const PictureRect& rect, int max_texture) {
    if (picture_w <= 0 || picture_h <= 0) return 1;
    int k = std::max((rect.w + picture_w - 1) / picture_w, (rect.h + picture_h - 1) / picture_h);
    int limit = std::max(1, std::min(max_texture / picture_w, max_texture / picture_h));
    return std::clamp(k, 1, limit);
}

}  // namespace host
