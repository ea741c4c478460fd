// The window's recording key: starts an animated GIF of the screen as "<stem>-NNN.gif" (the
// window's folder and the program's name) (beside the F12 screenshots, under the next free number, created
// exclusively) and stops it again. The window gives it every snapshot it takes; a picture is
// held for the real time it was shown.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/gif_recording.h"
#include "pc/model/display.h"

namespace host {

class WindowRecording {
public:
    bool active() const { return gif_ != nullptr; }

    // Starts a recording with the picture `s` shows now, or ends the one running and writes
    // its file. `message` says what happened (the file's name, or why it failed); false when
    // it failed.
    bool toggle(const pc::Screen& s, const char* name, std::string& message);

    // The window's snapshot, each time it takes one: a new picture when it moved on.
    void frame(const pc::Screen& s);

    // Ends a recording that runs (the window closes); false and the reason when its file
    // could not be written.
    bool stop(std::string& message);

    // The file of the recording that runs, or of the last one.
    const std::string& path() const { return path_; }

private:
    static uint64_t now_ns();

    std::unique_ptr<GifRecording> gif_;
    std::string path_;
    uint32_t generation_ = 0;
};

}  // namespace host
