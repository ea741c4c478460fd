#include "host/window/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

inline uint32_t mix(uint32_t a, uint32_t b, uint32_t wb) {
    if (wb == 0 || a == b) return a;
    const uint32_t wa = 256 - wb;
    const uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
    const uint32_t g = (((a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb) >> 8) & 0x00FF00u;
    return rb | g;
}

}  // namespace

// Along one axis: the picture is first enlarged k times (k the scale rounded up, at least
// 1), then sampled linearly at the centre of each destination pixel, a step down of less
// than one enlarged pixel. Two neighbouring enlarged pixels that come from the same source
// pixel mix to that pixel, so only the one destination pixel on each edge is mixed.
std::vector<PictureScaler::Tap> PictureScaler::taps(int src, int dst) {
    std::vector<Tap> out(static_cast<size_t>(std::max(dst, 0)));
    if (src <= 0 || dst <= 0) return out;
    const int k = std::max(1, (dst + src - 1) / src);
    const double enlarged = static_cast<double>(src) * k;
    for (int i = 0; i < dst; ++i) {
        double q = (i + 0.5) * enlarged / dst - 0.5;  // in enlarged pixels, centre-based
        q = std::clamp(q, 0.0, enlarged - 1.0);
        const int j = static_cast<int>(std::floor(q));
        const double frac = q - j;
        const int j2 = std::min(j + 1, static_cast<int>(enlarged) - 1);
        Tap t;
        t.a = j / k;
        t.b = j2 / k;
        t.wb = t.a == t.b ? 0 : static_cast<uint32_t>(std::lround(frac * 256));
        if (t.wb >= 256) {
            t.a = t.b;
            t.wb = 0;
        }
        out[static_cast<size_t>(i)] = t;
    }
    return out;
}

void PictureScaler::configure(int src_w, int src_h, int dst_w, int dst_h) {
    src_w_ = src_w;
    src_h_ = src_h;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
    x_ = taps(src_w, dst_w);
    y_ = taps(src_h, dst_h);
    row_a_.assign(static_cast<size_t>(std::max(dst_w, 0)), 0);
    row_b_.assign(static_cast<size_t>(std::max(dst_w, 0)), 0);
    cached_a_ = cached_b_ = -1;
}

void PictureScaler::dest_rows_of(int src_first, int src_last, int* first, int* last) const {
    *first = dst_h_;
    *last = 0;
    for (int y = 0; y < dst_h_; ++y) {
        const Tap& t = y_[static_cast<size_t>(y)];
        const bool hit = (t.a >= src_first && t.a < src_last) ||
                         (t.wb != 0 && t.b >= src_first && t.b < src_last);
        if (!hit) continue;
        *first = std::min(*first, y);
        *last = y + 1;
    }
    if (*first >= *last) *first = *last = 0;
}

void PictureScaler::scale_row(const uint32_t* src_row, uint32_t* out) const {
    for (int x = 0; x < dst_w_; ++x) {
        const Tap& t = x_[static_cast<size_t>(x)];
        out[x] = mix(src_row[t.a], src_row[t.b], t.wb);
    }
}

void PictureScaler::scale_rows(const uint32_t* src, uint32_t* dst, int dst_pitch, int first,
                               int last) {
    first = std::max(first, 0);
    last = std::min(last, dst_h_);
    // The source rows scaled across are reused within one call only: between calls the
    // picture may have changed.
    cached_a_ = cached_b_ = -1;
    for (int y = first; y < last; ++y) {
        const Tap& t = y_[static_cast<size_t>(y)];
        if (cached_a_ != t.a) {
            if (cached_b_ == t.a) {
                std::swap(row_a_, row_b_);
                std::swap(cached_a_, cached_b_);
            } else {
                scale_row(src + static_cast<size_t>(t.a) * static_cast<size_t>(src_w_), row_a_.data());
                cached_a_ = t.a;
            }
        }
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(dst_pitch));
        if (t.wb == 0) {
            std::memcpy(out, row_a_.data(), static_cast<size_t>(dst_w_) * 4);
            continue;
        }
        if (cached_b_ != t.b) {
            scale_row(src + static_cast<size_t>(t.b) * static_cast<size_t>(src_w_), row_b_.data());
            cached_b_ = t.b;
        }
        for (size_t x = 0; x < static_cast<size_t>(dst_w_); ++x) out[x] = mix(row_a_[x], row_b_[x], t.wb);
    }
}

}  // namespace host
