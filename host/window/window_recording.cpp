/*
 * Runs at most one GIF recording at a time; a non-null gif_ is what marks it as running. toggle
 * creates the file and adds the first picture, frame adds later ones, and stop finishes the file.
 */
#include "host/window/window_recording.h"

#include "host/exclusive_file.h"

namespace host {

// The steady clock never jumps back, so a change of the system time cannot distort how long a
// picture is held.
uint64_t WindowRecording::now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool WindowRecording::toggle(const pc::Screen& s, const char* name, std::string& message) {
    if (active()) return stop(message);
    std::string error;
    const int fd = create_numbered_file(name[0] != '\0' ? name : "screen", ".gif", path_, error);
    if (fd < 0) {
        message = "cannot record: " + error;
        return false;
    }
    gif_ = std::make_unique<GifRecording>(fd, path_);
    // Remembered so that frame() does not add this same picture a second time.
    generation_ = s.generation;
    gif_->add(s, now_ns());
    message = "recording " + path_;
    return true;
}

void WindowRecording::frame(const pc::Screen& s) {
    if (!active() || s.generation == generation_) return;
    generation_ = s.generation;
    gif_->add(s, now_ns());
}

bool WindowRecording::stop(std::string& message) {
    if (!active()) return true;
    std::string error;
    const bool ok = gif_->finish(now_ns(), error);
    // Dropped even when finishing failed, so the next toggle starts afresh; path_ stays for the
    // message.
    gif_.reset();
    message = ok ? "recorded " + path_ : "cannot write the recording " + error;
    return ok;
}

}  // namespace host
