// The picture enlarged to its place in the window on the processor: "sharp bilinear", i.e.
// every pixel first repeated a whole number of times in each direction (the scale rounded
// up), then a smooth step down to the exact size, so pixel edges stay sharp and every stroke keeps the same
// weight at any size. Only the rows of the picture that changed are scaled again.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class PictureScaler {
public:
    // Prepares for a `src_w` x `src_h` picture shown at `dst_w` x `dst_h` pixels. A whole
    // multiple of the picture's size repeats pixels and mixes none.
    void configure(int src_w, int src_h, int dst_w, int dst_h);
    bool matches(int src_w, int src_h, int dst_w, int dst_h) const {
        return src_w == src_w_ && src_h == src_h_ && dst_w == dst_w_ && dst_h == dst_h_;
    }

    // The destination rows [first, last) that depend on the source rows [src_first, src_last).
    void dest_rows_of(int src_first, int src_last, int* first, int* last) const;

    // Writes destination rows [first, last) of the picture `src` (0x00RRGGBB, `src_w` a row)
    // into `dst` (the picture's top left pixel, `dst_pitch` bytes a row, the same format).
    void scale_rows(const uint32_t* src, uint32_t* dst, int dst_pitch, int first, int last);

private:
    struct Tap {
        int a = 0, b = 0;  // the two source pixels (or rows) mixed
        uint32_t wb = 0;   // the weight of b, 0..256
    };
    static std::vector<Tap> taps(int src, int dst);
    void scale_row(const uint32_t* src_row, uint32_t* out) const;

    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    std::vector<Tap> x_, y_;
    std::vector<uint32_t> row_a_, row_b_;  // source rows scaled across, cached
    int cached_a_ = -1, cached_b_ = -1;
};

}  // namespace host
