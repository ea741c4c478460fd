// Every way of working out the counts draws the same pass as the plain loop: the same
// screen, the same final pixel index, the same keyboard tests at the same pixels, and the
// same stop pixel when a key comes at a chosen test.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine_machine.h"
#include "explorer/engine/draw_mandelbrot.h"
#include "explorer/engine/engine_tuning.h"
#include "explorer/view_state.h"

using namespace enginetest;

namespace {

struct Outcome : WatchedPass {
    std::vector<uint8_t> screen;
};

std::vector<uint8_t> video_memory(uint16_t method) {
    const pc::Machine& m = test_machine();
    if (method == 3) return {m.linear, m.linear + pc::kPlaneSize};
    if (method == 2) return {&m.planes[0][0], &m.planes[0][0] + 4 * pc::kPlaneSize};
    return {m.bios_pixels, m.bios_pixels + sizeof m.bios_pixels};
}

Outcome run(const Screen& s, int16_t limit, uint64_t stop_at) {
    use_screen(s);
    kalderon::iteration_limit = limit;
    Outcome out{watch_pass(stop_at), {}};
    out.screen = video_memory(s.access_method);
    return out;
}

// One way of working out the counts besides the plain loop: the rows worked out ahead one
// pixel after the other, or a lane kernel, each on the drawing thread alone and with helpers.
struct Way {
    const char* kernel;  // "rows", or the name of a lane kernel (kernels_here)
    int helpers;         // -1: one per further core
};

// Every lane kernel the engine has (the plain loop aside), whether this processor runs it or
// not: a kernel it does not run is skipped, and LaneKernels.EveryKernelHereIsTested makes sure
// that none this processor runs is left out.
constexpr const char* kLaneKernels[] = {
    "avx2",   "avx2 as avx512",  "avx2 as avx512 16 lanes", "avx2 as avx512 32 lanes",
    "avx2 as avx512 narrow",     "avx512",  "avx512 16 lanes", "avx512 32 lanes",
    "avx512 narrow",
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.kernel << ", helpers " << way.helpers; }

std::vector<Way> all_ways() {
    std::vector<Way> ways = {{"rows", 0}, {"rows", 3}};
    for (const char* k : kLaneKernels) {
        ways.push_back({k, 0});
        ways.push_back({k, -1});
    }
    return ways;
}

std::vector<Way> lane_kernels_on_all_cores() {
    std::vector<Way> ways;
    for (const char* k : kLaneKernels) ways.push_back({k, -1});
    return ways;
}

// Which kernels a run compared, in the test's output and in its XML report.
void record_kernels() {
    int count = 0;
    const kalderon::NamedKernel* kernels = kalderon::kernels_here(count);
    std::string names;
    for (int i = 0; i < count; ++i) names += (i > 0 ? ", " : "") + std::string(kernels[i].name);
    std::printf("kernels on this processor: %s\n", names.c_str());
    testing::Test::RecordProperty("kernels", names);
}

// The lane kernel of that name on this processor; nullptr when it does not run it.
kalderon::CountRows kernel_here(const std::string& name) {
    int count = 0;
    const kalderon::NamedKernel* kernels = kalderon::kernels_here(count);
    for (int i = 0; i < count; ++i) {
        if (name == kernels[i].name) return kernels[i].count_rows;
    }
    return nullptr;
}

std::string way_name(const testing::TestParamInfo<Way>& info) {
    std::string name = std::string(info.param.kernel) + (info.param.helpers == 0 ? " one thread"
                                                          : info.param.helpers < 0 ? " all cores"
                                                                                   : " three helpers");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

void expect_same(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.last_index, want.last_index);
    EXPECT_EQ(got.limit_after, want.limit_after);
    EXPECT_EQ(got.polls, want.polls);
    EXPECT_TRUE(got.screen == want.screen) << "the screens differ";
}

// Each way is a test of its own, so that CTest runs them side by side.
class FastKernel : public testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        const Way& way = GetParam();
        if (std::string(way.kernel) == "rows") {
            kernel_ = kalderon::Kernel::rows;
        } else {
            lane_kernel_ = kernel_here(way.kernel);
            if (lane_kernel_ == nullptr) GTEST_SKIP() << "this processor does not run the " << way.kernel << " kernel";
        }
    }
    // The way under test from now on.
    void use_way() const {
        kalderon::set_kernel(kernel_);
        kalderon::set_lane_kernel(lane_kernel_);
        kalderon::set_helper_threads(GetParam().helpers);
    }
    void TearDown() override {
        kalderon::set_kernel(kalderon::Kernel::lanes);
        kalderon::set_lane_kernel(nullptr);
        kalderon::set_helper_threads(-1);
        kalderon::iteration_limit = 150;
    }

    kalderon::Kernel kernel_ = kalderon::Kernel::lanes;
    kalderon::CountRows lane_kernel_ = nullptr;
};

TEST_P(FastKernel, RandomViewsMatchThePlainLoop) {
    std::mt19937 random(20240611);
    const Screen modes[] = {kLinear320x200, kPlanar640x480, kBios1024x768};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int view = 0; view < 300; ++view) {
        Screen s = modes[view % 3];
        s.width = static_cast<uint16_t>(2 + random() % 150);
        s.height = static_cast<uint16_t>(2 + random() % 80);
        // Views anywhere from the whole plane of the format down to below its resolution.
        const double size = std::pow(10.0, -9.0 + 9.6 * unit(random));
        const double cx = -2.2 + 3.0 * unit(random), cy = -1.4 + 2.8 * unit(random);
        const double half = std::fmin(size / 2, 1.9);
        int16_t limit = static_cast<int16_t>(1 + random() % 150);
        if (view % 50 == 7) limit = static_cast<int16_t>(-static_cast<int>(random() % 100));
        SCOPED_TRACE(testing::Message() << "view " << view << ": " << s.width << " x " << s.height
                                        << " method " << s.access_method << " limit " << limit
                                        << " centre " << cx << ", " << cy << " size " << size);
        kalderon::screen_width = s.width;
        kalderon::screen_height = s.height;
        set_view(std::fmax(cx - half, -2.9), std::fmin(cx + half, 2.9), std::fmax(cy - half, -2.9),
                 std::fmin(cy + half, 2.9));

        kalderon::set_kernel(kalderon::Kernel::plain);
        const Outcome full = run(s, limit, 0);
        ASSERT_EQ(full.result, 0);
        ASSERT_FALSE(full.polls.empty());
        const uint64_t stop_at = 1 + random() % full.polls.size();
        const Outcome stopped = run(s, limit, stop_at);
        ASSERT_EQ(stopped.result, 1);
        ASSERT_EQ(stopped.last_index, full.polls[stop_at - 1]);

        use_way();
        expect_same(run(s, limit, 0), full);
        expect_same(run(s, limit, stop_at), stopped);
        if (HasFailure()) return;
    }
}

// Whole screens of the three memory layouts, for the lane kernels with all cores (the way
// kalderon draws).
class FastKernelScreens : public FastKernel {};

TEST_P(FastKernelScreens, FullScreensMatchThePlainLoop) {
    struct Case {
        Screen screen;
        double xmin, xmax, ymin, ymax;
    };
    const Case cases[] = {
        {kLinear320x200, -2.0, 1.0, -1.5, 1.5},
        {kPlanar640x480, -0.7487, -0.7467, 0.0997, 0.1012},
        {kBios1024x768, -2.0, 1.0, -1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.access_method);
        use_screen(c.screen);
        set_view(c.xmin, c.xmax, c.ymin, c.ymax);
        kalderon::set_kernel(kalderon::Kernel::plain);
        const Outcome full = run(c.screen, 150, 0);
        const uint64_t stop_at = full.polls.size() / 2 + 1;
        const Outcome stopped = run(c.screen, 150, stop_at);
        use_way();
        expect_same(run(c.screen, 150, 0), full);
        expect_same(run(c.screen, 150, stop_at), stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FastKernel, testing::ValuesIn(all_ways()), way_name);
INSTANTIATE_TEST_SUITE_P(Ways, FastKernelScreens, testing::ValuesIn(lane_kernels_on_all_cores()), way_name);

}  // namespace

namespace {

TEST(LaneKernels, EveryKernelHereIsTested) {
    record_kernels();
    int count = 0;
    const kalderon::NamedKernel* kernels = kalderon::kernels_here(count);
    for (int i = 0; i < count; ++i) {
        if (kernels[i].count_rows == kalderon::count_rows_plain) continue;
        bool listed = false;
        for (const char* k : kLaneKernels) listed = listed || std::string(k) == kernels[i].name;
        EXPECT_TRUE(listed) << kernels[i].name << " runs here but is not among the ways tested";
    }
}

// Each kernel alone on stretches of several rows, from a row other than the first, with fewer
// pixels than lanes as well as many more, against the plain loop.
TEST(LaneKernels, RowStretchesMatchThePlainLoop) {
    record_kernels();
    std::mt19937 random(7151);
    int count = 0;
    const kalderon::NamedKernel* kernels = kalderon::kernels_here(count);
    std::vector<int32_t> column_x(64), row_y(40);
    for (int stretch = 0; stretch < 200; ++stretch) {
        const uint16_t width = static_cast<uint16_t>(1 + random() % column_x.size());
        const uint16_t first_row = static_cast<uint16_t>(random() % 20);
        const uint16_t row_count = static_cast<uint16_t>(1 + random() % 20);
        const int16_t limit = static_cast<int16_t>(2 + random() % 400);
        // Points around the set, where counts from 0 to the limit all occur.
        for (int32_t& x : column_x) x = static_cast<int32_t>(random() % (3u << 29)) - (2 << 29);
        for (int32_t& y : row_y) y = static_cast<int32_t>(random() % (3u << 29)) - (3 << 28);
        const kalderon::RowWork base{column_x.data(), row_y.data(), width, first_row, row_count, limit, nullptr};
        std::vector<uint16_t> want(static_cast<size_t>(width) * row_count + 1, 0xABCD);
        kalderon::RowWork work = base;
        work.counts = want.data();
        kalderon::count_rows_plain(work);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << kernels[i].name << ", stretch " << stretch);
            std::vector<uint16_t> got(want.size(), 0xABCD);  // the entry past the end stays
            work.counts = got.data();
            kernels[i].count_rows(work);
            ASSERT_EQ(got, want);
        }
    }
}

}  // namespace
