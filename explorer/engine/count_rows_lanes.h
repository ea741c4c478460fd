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
// The lanes are refilled in batches: a lane that escapes is set to the idle point c = 0,
// where it goes on iterating unused, until kRefillAt lanes (or all that have a pixel) have
// escaped or the lane with the fewest steps left has taken them all; then every finished
// lane gets its next pixel. Lanes take neighbouring pixels, whose counts are mostly close, so
// few steps are lost waiting, and far fewer refills are needed than when each escape stops
// all lanes (kRefillAt = 1).
//
// An Isa provides:
//   Vec                      a vector of kWidth 64-bit lanes (a GCC vector of long long)
//   Escapes                  a set of lanes (a vector of all-ones lanes or a mask register)
//   mul32(a, b)              the signed products of the lanes' low 32-bit halves
//   escaping(sum, bound)     the lanes where sum > bound
//   either(a, b), any(e)     union of two sets; whether a set has a lane
//   bits(e), from_bits(b)    a set as bits, lane i at bit i, and back
//   clear(v, e)              v with the lanes of e set to 0
#pragma once

#include <cstddef>
#include <cstdint>

#include "explorer/engine/count_rows.h"

namespace kalderon {
namespace {

template <class Isa, int kGroups, int kRefillAt>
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
    // The same counts as array sizes.
    static constexpr size_t kLaneSlots = static_cast<size_t>(kLanes);
    static constexpr size_t kGroupSlots = static_cast<size_t>(kGroups);
    static_assert(kRefillAt >= 1 && kRefillAt <= kLanes);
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
    uint32_t live_ = 0;                // lanes with a pixel
    uint32_t pixel_[kLaneSlots];           // the pixel of the work in each lane, or kIdle
    int32_t steps_[kLaneSlots];           // iterations the lane's pixel may still take
    alignas(64) int64_t x0_[kLaneSlots];  // the lanes' points, loaded into a group a vector at a time
    alignas(64) int64_t y0_[kLaneSlots];
    Group g_[kGroupSlots];

    explicit LaneKernel(const RowWork& work)
        : work_(work), total_(static_cast<uint32_t>(work.width) * work.row_count), next_row_(work.first_row) {}

    // The next pixel of the work, or the idle point, for a lane; its point goes into the
    // group's registers with load_points.
    void take_pixel(int lane) {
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
        x0_[lane] = x0;
        y0_[lane] = y0;
    }

    void load_points(Group& g, int k) {
        __builtin_memcpy(&g.x0, x0_ + kWidth * k, sizeof(Vec));
        __builtin_memcpy(&g.y0, y0_ + kWidth * k, sizeof(Vec));
    }

    // Lanes of group g to start again from z = 0 at the point c = 0.
    [[gnu::always_inline]] static void idle(Group& g, Escapes lanes) {
        g.x = Isa::clear(g.x, lanes);
        g.y = Isa::clear(g.y, lanes);
        g.d = Isa::clear(g.d, lanes);
        g.x0 = Isa::clear(g.x0, lanes);
        g.y0 = Isa::clear(g.y0, lanes);
    }

    // One step of every lane of group g; returns the lanes that escape at it.
    [[gnu::always_inline]] static Escapes step(Group& g, Vec below_four) {
        // 2xy: bits 28..59 of the product, whichever way its sign is shifted in.
        const Vec t = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.x, g.y)) >> 28);
        g.y = t + g.y0;
        g.x = g.d + g.x0;
        // x^2 >= 2^60 gives x2 >= 2^31, so one test of the sum also covers
        // |x| >= 2 and |y| >= 2; the 64-bit lanes cannot overflow here.
        const Vec x2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.x, g.x)) >> 29);
        const Vec y2 = reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::mul32(g.y, g.y)) >> 29);
        g.d = x2 - y2;
        return Isa::escaping(x2 + y2, below_four);
    }

    template <int kFirst, int kCount>
    [[gnu::always_inline]] static Escapes union_of(const Escapes (&out)[kGroupSlots]) {
        if constexpr (kCount == 1) {
            return out[kFirst];
        } else {
            return Isa::either(union_of<kFirst, kCount / 2>(out), union_of<kFirst + kCount / 2, kCount - kCount / 2>(out));
        }
    }

    int32_t fewest_steps() const {
        int32_t run = kIdleSteps;
        for (int l = 0; l < kLanes; ++l) run = steps_[l] < run ? steps_[l] : run;
        return run;
    }

    void run() {
        for (int k = 0; k < kGroups; ++k) {
            g_[k] = Group{Vec{}, Vec{}, Vec{}, Vec{}, Vec{}};
            for (int i = 0; i < kWidth; ++i) take_pixel(kWidth * k + i);
            load_points(g_[k], k);
        }

        const Vec below_four = Vec{} + 0x7FFFFFFF;  // x^2 + y^2 < 4.0 in raw units
        while (live_ > 0) {
            const int32_t run = fewest_steps();
            // Lanes without a pixel never escape: at the end of the work a batch ends when
            // every lane with one has escaped.
            const int refill_at = kRefillAt < static_cast<int>(live_) ? kRefillAt : static_cast<int>(live_);
            int32_t taken = 0;
            int escaped = 0;
            unsigned gone[kGroupSlots] = {};  // lanes of each group that escaped
            int32_t survived[kLaneSlots];    // of those, the steps before the escaping one
            for (;;) {
                ++taken;
                Escapes out[kGroupSlots];
#pragma GCC unroll 8
                for (int k = 0; k < kGroups; ++k) out[k] = step(g_[k], below_four);
                // The union as a tree of pairs, into sets of their own, so that each group's
                // set stays where its compare put it (a mask register on AVX-512).
                Escapes any = union_of<0, kGroups>(out);
                if (Isa::any(any)) [[unlikely]] {
#pragma GCC unroll 8
                    for (int k = 0; k < kGroups; ++k) {
                        unsigned bits = Isa::bits(out[k]);
                        if (bits == 0) continue;
                        gone[k] |= bits;
                        escaped += __builtin_popcount(bits);
                        for (; bits != 0; bits &= bits - 1) survived[kWidth * k + __builtin_ctz(bits)] = taken - 1;
                        if constexpr (kRefillAt > 1) idle(g_[k], out[k]);
                    }
                    if (escaped >= refill_at) break;
                }
                if (taken == run) break;
            }

            // Count the steps and finish the lanes that escaped or used up their steps. The
            // escaping step itself is not counted.
#pragma GCC unroll 8
            for (int k = 0; k < kGroups; ++k) {
                unsigned finished = gone[k];
                for (int i = 0; i < kWidth; ++i) {
                    const int lane = kWidth * k + i;
                    steps_[lane] -= ((finished >> i) & 1) != 0 ? survived[lane] : taken;
                    if (steps_[lane] == 0) finished |= 1u << i;
                }
                if (finished == 0) continue;
                Group& g = g_[k];
                idle(g, Isa::from_bits(finished));
                for (; finished != 0; finished &= finished - 1) {
                    const int lane = kWidth * k + __builtin_ctz(finished);
                    if (pixel_[lane] == kIdle) continue;
                    work_.counts[pixel_[lane]] = static_cast<uint16_t>(work_.limit - steps_[lane]);
                    --live_;
                    take_pixel(lane);
                }
                load_points(g, k);
            }
        }
    }
};

}  // namespace
}  // namespace kalderon
