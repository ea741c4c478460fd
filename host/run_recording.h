// pcrun's --record: when the pictures of a run are taken and the time they carry.
//
// On the virtual clock (no display shown) time passes only as the program waits: a picture is
// taken at every retrace start the program waits for, which lasts one 60 Hz frame (the machine
// is asked to report each one: pc::record_every_frame, beside the key script's own counts), and
// at every wait for a key and at the program's end, which last half a second, the time a person
// would look at it. On the real clock (a display shown) pcrun looks at the screen 60 times a
// second and takes a picture whenever it changed, and at the program's end.
//
// Pictures are taken with the machine's lock held, then stored in the file without it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/gif_recording.h"
#include "pc/os/clock.h"
#include "pc/model/display.h"

namespace host {

class RunRecording {
public:
    // Records into `fd` (open for writing; closed by finish), named `path` in errors.
    RunRecording(int fd, const std::string& path, bool virtual_clock);

    // Before the program starts (lock held): on the virtual clock, asks for every retrace start.
    void begin(pc::Machine& m);

    // Lock held: the program's report that waits for an answer, before it is answered.
    void at_report(const pc::Machine& m, uint64_t now_ns);
    // Real clock, lock held: milliseconds until the next look at the screen is due, and the
    // look itself (a picture when the screen changed). `now_ns` of os::now_ns.
    int ms_until_due(uint64_t now_ns) const;
    void at_tick(const pc::Machine& m, uint64_t now_ns);

    // Without the lock: the picture taken goes into the recording.
    void store();

    // Lock held, the program gone: the last picture if the screen changed since, and the file
    // written. False and the reason in `error` when it could not be.
    bool finish(const pc::Machine& m, uint64_t now_ns, std::string& error);

    static constexpr uint64_t kLookNs = 500000000ull;  // a key wait or the end, virtual clock

private:
    void take(const pc::Machine& m, uint64_t time_ns);
    uint64_t virtual_ns() const;

    GifRecording gif_;
    bool virtual_clock_;
    std::unique_ptr<pc::Screen> screen_;
    bool taken_ = false;        // a picture waits in screen_ to be stored
    uint64_t taken_at_ns_ = 0;
    bool have_generation_ = false;
    uint32_t generation_ = 0;   // the video generation of the last picture taken
    // Virtual clock: the frames and the looks so far (kept apart so the sum stays exact).
    uint64_t frames_ = 0, looks_ = 0;
    // Real clock: when the next look is due.
    uint64_t next_look_ns_ = 0;
};

}  // namespace host
