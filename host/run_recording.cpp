// When pcrun takes the pictures of a recording.
#include "host/run_recording.h"

#include <algorithm>

#include "pc/model/runner_link.h"

namespace host {

// Decides when a run's screen is copied and what time the copy carries, then passes it to the GIF.
// Call begin first, then at_report and at_tick under the lock, with store after them once it is
// released, and finish last. There is room for one copy in screen_, so a take without a store in
// between overwrites a picture not yet stored.
RunRecording::RunRecording(int fd, const std::string& path, bool virtual_clock)
    : gif_(fd, path), virtual_clock_(virtual_clock), screen_(std::make_unique<pc::Screen>()) {}

void RunRecording::begin(pc::Machine& m) {
    if (virtual_clock_) pc::record_every_frame(m);
}

uint64_t RunRecording::virtual_ns() const {
    // Multiplying before dividing keeps rounding from adding up: at 60 frames a second, 90 frames
    // and 2 looks give 1.5 s + 1 s = 2.5 s.
    return frames_ * 1000000000ull / pc::kFramesPerSecond + looks_ * kLookNs;
}

void RunRecording::take(const pc::Machine& m, uint64_t time_ns) {
    // An unchanged screen is the picture taken last, lengthened.
    if (have_generation_ && pc::video_generation(m) == generation_) return;
    pc::take_snapshot_locked(m, *screen_);
    generation_ = screen_->generation;
    have_generation_ = true;
    taken_ = true;
    taken_at_ns_ = time_ns;
}

void RunRecording::at_report(const pc::Machine& m, uint64_t now_ns) {
    const pc::RunnerReport request = pc::waiting_report(m);
    if (!virtual_clock_) {
        if (request == pc::RunnerReport::exit) take(m, now_ns);
        return;
    }
    switch (request) {
        case pc::RunnerReport::frame:
            take(m, virtual_ns());
            // Counted after the take, so the picture carries the start of its frame; an unchanged
            // screen still moves time on.
            ++frames_;
            break;
        case pc::RunnerReport::key_wait:
        case pc::RunnerReport::exit:
            take(m, virtual_ns());
            ++looks_;
            break;
        case pc::RunnerReport::poll:
        case pc::RunnerReport::none:
            break;
    }
}

int RunRecording::ms_until_due(uint64_t now_ns) const {
    if (virtual_clock_) return 1000;
    if (now_ns >= next_look_ns_) return 0;
    // Rounds up, so that a wait does not end just before the look is due: 1 ns left gives 1 ms.
    return static_cast<int>((next_look_ns_ - now_ns + 999999) / 1000000);
}

void RunRecording::at_tick(const pc::Machine& m, uint64_t now_ns) {
    if (virtual_clock_ || now_ns < next_look_ns_) return;
    take(m, now_ns);
    // The next look one frame on; after a stall, from now.
    next_look_ns_ = std::max(next_look_ns_ + pc::kFrameNs, now_ns + pc::kFrameNs / 2);
}

void RunRecording::store() {
    if (!taken_) return;
    gif_.add(*screen_, taken_at_ns_);
    taken_ = false;
}

bool RunRecording::finish(const pc::Machine& m, uint64_t now_ns, std::string& error) {
    store();
    if (virtual_clock_) {
        // Must be read before take, which updates generation_. A new last picture gets its half
        // second; an unchanged one adds no time.
        const bool changed = !have_generation_ || pc::video_generation(m) != generation_;
        take(m, virtual_ns());
        if (changed) ++looks_;
        store();
        return gif_.finish(virtual_ns(), error);
    }
    take(m, now_ns);
    store();
    return gif_.finish(now_ns, error);
}

}  // namespace host
