// A recording of what a screen shows, as one animated GIF (giflib).
//
// Pictures come in as snapshots with the time they appeared. Each is kept exactly, as colour
// indices with its snapshot's palette as the frame's own colour table, at the size a .png
// shot has (text mode drawn with its cursor, as a shot shows it). An unchanged picture is not
// repeated but lengthens the one before. A frame is held for the time its picture was on
// screen, in the hundredths of a second GIF counts, rounded on the running time so that the
// total stays exact; a picture replaced within less than 2/100 s (the shortest delay GIF
// players keep) gives way to the one that replaced it.
//
// A frame after the first of a picture of the same size and colours holds only the rectangle
// that changed, its unchanged pixels transparent where the colour table leaves room for that,
// so that a box moving over a picture costs little.
//
// The file's logical screen is the largest picture met, known only at the end: frames are
// encoded as they come into a temporary file and copied into the real one by finish(),
// without encoding them again, a smaller picture centred on black (the first frame of such a
// picture is encoded again with its black surround). The file loops forever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/model/display.h"

struct GifFileType;

namespace host {

class GifRecording {
public:
    // Records into `fd` (open for writing, empty; closed by finish), named `path` in errors.
    GifRecording(int fd, std::string path);
    ~GifRecording();
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;

    // The picture of `s`, shown from `time_ns` on (any origin; times do not go back).
    void add(const pc::Screen& s, uint64_t time_ns);

    // Ends the recording at `end_ns` (the last picture is held until then, at least 2/100 s)
    // and writes the file. False and the reason in `error` when it could not be written (also
    // for a failure on the way). A recording without a picture writes nothing and fails.
    bool finish(uint64_t end_ns, std::string& error);

    // Frames in the file so far (the picture still shown is not counted yet).
    int frames() const { return static_cast<int>(frames_.size()); }

private:
    struct Picture {
        int width = 0, height = 0;
        int colors = 0;  // a power of two, 2..256
        uint8_t palette[256][3] = {};
        std::vector<uint8_t> indices;
        uint64_t start_cs = 0;  // when it appeared, in hundredths of a second
    };

    // A frame in the temporary file: its delay, its transparent index (-1: none) and the
    // picture it belongs to; `whole` when it holds the whole picture.
    struct Frame {
        uint16_t delay_cs = 0;
        int16_t transparent = -1;
        uint16_t picture_width = 0, picture_height = 0;
        bool whole = true;
    };

    static void take_picture(const pc::Screen& s, Picture& p);
    static bool same_picture(const Picture& a, const Picture& b);
    static bool same_colours(const Picture& a, const Picture& b);
    void keep(const Picture& p, uint64_t delay_cs);  // into the temporary file
    enum class FrameKind { whole, changes, repeat };
    bool put_frame(const Picture& p, FrameKind kind, uint16_t delay_cs);
    bool start_spool();
    bool copy_to_file(std::string& error);
    void fail(const std::string& why);

    int fd_;
    std::string path_;
    std::string error_;
    bool finished_ = false;

    // The picture shown now (held until another comes), the one just taken, and the one the
    // last frame showed.
    std::unique_ptr<Picture> shown_, taken_, kept_;
    bool have_shown_ = false;
    bool have_kept_ = false;
    std::vector<uint8_t> rect_;  // the pixels of a frame's rectangle
    uint64_t origin_ns_ = 0;
    bool have_origin_ = false;

    // The frames so far: encoded in `spool_file_`, what they are and the largest size.
    FILE* spool_file_ = nullptr;
    GifFileType* spool_ = nullptr;
    std::vector<Frame> frames_;
    int max_width_ = 0, max_height_ = 0;
};

}  // namespace host
