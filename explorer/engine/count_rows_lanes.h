// The lane kernel, written once over the vector width. Included only by the files that
// instantiate it for one instruction set each (count_rows_avx2.cpp, count_rows_avx512.cpp),
// after they define the instruction set's few primitives. Everything here has internal
// linkage, so that no copy compiled for one instruction set can stand in for another's at
// link time.
//
// Pixels in flight: kGroups vectors of Isa::kWidth 64-bit lanes. Each lane keeps its 32-bit
// values in the low half; the signed 32 x 32 -> 64 products (Isa::mul32) read only that half,
// and the low halves of sums and differences wrap exactly as 32-bit arithmetic does.
//
// An Isa provides:
//   Vec                      a vector of kWidth 64-bit lanes (a GCC vector of long long)
//   Escapes                  which lanes escaped at a step (a vector or a mask register)
//   mul32(a, b)              the signed products of the lanes' low 32-bit halves
//   escaping(sum, bound)     the lanes where sum > bound
//   either(a, b), any(e)     union of two Escapes; whether any lane escaped
//   bits(e)                  the escaped lanes as bits, lane i at bit i
#pragma once

#include <cstdint>

#include "explorer/engine/count_rows.h"

namespace kalderon {
namespace {

template <class Isa, int kGroups>
class LaneKernel {
public:
    static void count(const RowWork& work) {
        LaneKernel k(work);
        k.run();
    }

private:
    using Vec = typename Isa::Vec;
    using Escapes = typename Isa::Escapes;
    typedef unsigned long long UVec __attribute__((vector_size(sizeof(Vec))));
    static constexpr int kWidth = Isa::kWidth;
    static constexpr int kLanes = kWidth * kGroups;
    static constexpr uint32_t kIdle = 0xFFFFFFFFu;
    // An idle lane iterates c = 0, which never escapes, with more steps left than any pass needs.
    static constexpr int32_t kIdleSteps = 1 << 30;

    struct Group {
        Vec x, y, d, x0, y0;
    };

    const RowWork& work_;
    uint32_t total_;
    uint32_t next_ = 0;
    uint32_t next_column_ = 0;
    uint32_t next_row_;
    uint32_t live_ = 0;          // lanes with a pixel
    uint32_t pixel_[kLanes];     // the pixel of the work in each lane, or kIdle
    int32_t steps_[kLanes];      // iterations the lane's pixel may still take
    Group g_[kGroups];

    explicit LaneKernel(const RowWork& work)
        : work_(work), total_(static_cast<uint32_t>(work.width) * work.row_count), next_row_(work.first_row) {}

    // Inlined always: a call passing vectors wider than the instruction set's registers would
    // go through memory.
    [[gnu::always_inline]] static Vec splat(int64_t v) { return Vec{} + v; }

    [[gnu::always_inline]] static Vec lane_mask(int i) {
        Vec index{};
        for (int l = 0; l < kWidth; ++l) index[l] = l;
        return index == splat(i);
    }

    // The next pixel of the work, or an idle point, into lane i of group g, in the registers:
    // writing the lane through memory would stall the next load of the whole vector.
    void restart_lane(Group& g, int i, int lane) {
        const Vec mask = lane_mask(i);
        int64_t x0 = 0, y0 = 0;
        if (next_ < total_) {
            pixel_[lane] = next_++;
            steps_[lane] = work_.limit;
            x0 = work_.column_x[next_column_];
            y0 = work_.row_y[next_row_];
            if (++next_column_ == work_.width) {
                next_column_ = 0;
                ++next_row_;
            }
            ++live_;
        } else {
            pixel_[lane] = kIdle;
            steps_[lane] = kIdleSteps;
        }
        g.x &= ~mask;
        g.y &= ~mask;
        g.d &= ~mask;
        g.x0 = mask ? splat(x0) : g.x0;
        g.y0 = mask ? splat(y0) : g.y0;
    }

    void run() {
        for (int k = 0; k < kGroups; ++k) {
            g_[k] = Group{Vec{}, Vec{}, Vec{}, Vec{}, Vec{}};
            for (int i = 0; i < kWidth; ++i) restart_lane(g_[k], i, kWidth * k + i);
        }

        const Vec below_four = splat(0x7FFFFFFF);  // x^2 + y^2 < 4.0 in raw units
        while (live_ > 0) {
            // Step all lanes together until one escapes or the lane with the fewest steps left
            // has taken them all; the step counts are kept per lane outside the loop.
            int32_t run = kIdleSteps;
            for (int l = 0; l < kLanes; ++l) run = steps_[l] < run ? steps_[l] : run;
            int32_t taken = 0;
            Escapes out[kGroups];
            for (;;) {
                ++taken;
#pragma GCC unroll 8
                for (int k = 0; k < kGroups; ++k) {
                    Group& g = g_[k];
                    // 2xy: bits 28..59 of the product, whichever way its sign is shifted in.
                    const Vec t = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.x, g.y)) >> 28);
                    g.y = t + g.y0;
                    g.x = g.d + g.x0;
                    // x^2 >= 2^60 gives x2 >= 2^31, so one test of the sum also covers
                    // |x| >= 2 and |y| >= 2; the 64-bit lanes cannot overflow here.
                    const Vec x2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.x, g.x)) >> 29);
                    const Vec y2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.y, g.y)) >> 29);
                    g.d = x2 - y2;
                    out[k] = Isa::escaping(x2 + y2, below_four);
                }
                Escapes any = out[0];
#pragma GCC unroll 8
                for (int k = 1; k < kGroups; ++k) any = Isa::either(any, out[k]);
                if (Isa::any(any) || taken == run) break;
            }

            // Count the steps and finish the lanes that escaped or used up their steps. The
            // escaping step itself is not counted.
#pragma GCC unroll 8
            for (int k = 0; k < kGroups; ++k) {
                unsigned finished = Isa::bits(out[k]);
                for (int i = 0; i < kWidth; ++i) {
                    const int lane = kWidth * k + i;
                    steps_[lane] -= taken - static_cast<int32_t>((finished >> i) & 1);
                    if (steps_[lane] == 0) finished |= 1u << i;
                }
                while (finished != 0) {
                    const int i = __builtin_ctz(finished);
                    finished &= finished - 1;
                    const int lane = kWidth * k + i;
                    if (pixel_[lane] == kIdle) continue;
                    work_.counts[pixel_[lane]] = static_cast<uint16_t>(work_.limit - steps_[lane]);
                    --live_;
                    restart_lane(g_[k], i, lane);
                }
            }
        }
    }
};

}  // namespace
}  // namespace kalderon
