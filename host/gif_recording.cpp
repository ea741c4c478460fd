// Recording a screen as an animated GIF with giflib.
#include "host/gif_recording.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/recording_rules.h"
#include "pc/model/render.h"

namespace host {
namespace {

using recording::centiseconds;
using recording::kLongestDelayCs;

// Why the last write failed (a full disk, the file-size limit), for the message.
thread_local int t_write_errno = 0;

// The giflib output callback for both the temporary and the final file; UserData is the FILE given
// to EGifOpen. A short count tells giflib that the write failed. The first errno is held, because
// later calls may overwrite it before gif_error runs.
int write_to(GifFileType* gif, const GifByteType* bytes, int count) {
    FILE* file = static_cast<FILE*>(gif->UserData);
    const size_t n = std::fwrite(bytes, 1, static_cast<size_t>(count), file);
    if ((n != static_cast<size_t>(count) || std::ferror(file)) && t_write_errno == 0) t_write_errno = errno;
    return static_cast<int>(n);
}

int read_from(GifFileType* gif, GifByteType* bytes, int count) {
    return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(count), static_cast<FILE*>(gif->UserData)));
}

// giflib reports a failed write without its cause, so the errno held by write_to is preferred for
// those two codes. GifErrorString returns null for a code it does not know, hence the fallback
// text.
std::string gif_error(int code) {
    if ((code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL) && t_write_errno != 0) return std::strerror(t_write_errno);
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error";
}

// The frame's delay and transparent index; each frame is drawn over the one before, which
// stays (a frame holds only what changed).
bool put_control(GifFileType* gif, int delay_cs, int transparent) {
    // A graphics control block applies to the image that follows it, so copy_to_file calls this
    // just before writing each image descriptor.
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t n = EGifGCBToExtension(&gcb, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block) == GIF_OK;
}

bool put_loop_forever(GifFileType* gif) {
    // Spelled as single characters so that sizeof is 11, the length the format requires here; a
    // string literal would add a terminating zero.
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoops[] = {1, 0, 0};  // sub-block 1: loop count 0, forever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kName, kName) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kLoops, kLoops) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The colour table of a picture centred on black, and the index of its black
// (recording::black_of).
struct BlackTable {
    ColorMapObject* map = nullptr;
    int black = 0;
    explicit BlackTable(const ColorMapObject& from) {
        const int n = from.ColorCount;
        // Both arrays start as zeros, so entries from n upwards are black in any table made longer
        // than the original.
        uint8_t palette[256][3] = {};
        GifColorType colours[256] = {};
        for (int i = 0; i < n && i < 256; ++i) {
            palette[i][0] = from.Colors[i].Red;
            palette[i][1] = from.Colors[i].Green;
            palette[i][2] = from.Colors[i].Blue;
            colours[i] = from.Colors[i];
        }
        const recording::Black b = recording::black_of(palette, n);
        // GifMakeMapObject copies the colours and returns null on failure. The caller checks map
        // before using it.
        map = GifMakeMapObject(b.table_size, colours);
        black = b.index;
    }
    ~BlackTable() { GifFreeMapObject(map); }
    // The map is owned through a raw pointer, so a copy would free it twice.
    BlackTable(const BlackTable&) = delete;
    BlackTable& operator=(const BlackTable&) = delete;
};

}  // namespace

// Takes over fd. Until finish nothing is written to it: frames go to a temporary file first. The
// three pictures are buffers that add rotates by swapping pointers: the one on show, the one being
// taken and the one last written as frames.
GifRecording::GifRecording(int fd, std::string path)
    : fd_(fd),
      path_(std::move(path)),
      shown_(std::make_unique<Picture>()),
      taken_(std::make_unique<Picture>()),
      kept_(std::make_unique<Picture>()) {}

GifRecording::~GifRecording() {
    // Closing the GIF writes its end mark through write_to, so this must come before spool_file_
    // is closed. giflib does not close a FILE that it reaches through a callback.
    if (spool_ != nullptr) EGifCloseFile(spool_, nullptr);
    if (spool_file_ != nullptr) std::fclose(spool_file_);
    if (!finished_ && fd_ >= 0) close(fd_);
}

void GifRecording::fail(const std::string& why) {
    // The first failure stays, since later ones are often its consequences. A non-empty error_
    // also makes keep do nothing and finish return false.
    if (error_.empty()) error_ = path_ + ": " + why;
}

void GifRecording::take_picture(const pc::Screen& s, Picture& p) {
    // Text mode is always drawn as 80 x 25 cells of 8 x 16.
    p.width = s.text ? pc::kTextColumns * pc::kCellWidth : s.width;
    p.height = s.text ? pc::kTextRows * pc::kCellHeight : s.height;
    p.colors = recording::colour_table_size(s.colors);
    // The buffer is reused and the colour table may be longer than s.colors. Without clearing,
    // colours of an older picture would stay in the tail, where same_colours compares them and
    // put_frame writes them out.
    std::memset(p.palette, 0, sizeof p.palette);
    std::memcpy(p.palette, s.palette, static_cast<size_t>(std::min(s.colors, 256)) * 3);
    p.indices.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    pc::render_indices(s, p.indices.data(), true);
}

// Decides whether a frame may hold changes alone. After a palette change, pixels with the same
// index would still show the old colour, and after a size change the rows no longer match, so
// either one calls for a whole frame.
bool GifRecording::same_colours(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.colors == b.colors &&
           std::memcmp(a.palette, b.palette, static_cast<size_t>(a.colors) * 3) == 0;
}

bool GifRecording::same_picture(const Picture& a, const Picture& b) {
    return same_colours(a, b) && a.indices == b.indices;
}

void GifRecording::add(const pc::Screen& s, uint64_t time_ns) {
    if (finished_) return;
    // A screen of impossible size is skipped before the origin is set, so time zero is the first
    // usable picture.
    if (s.width <= 0 || s.height <= 0 || s.width > pc::kMaxScreenWidth || s.height > pc::kMaxScreenHeight) return;
    if (!have_origin_) {
        origin_ns_ = time_ns;
        have_origin_ = true;
    }
    // Times count from the first picture. One earlier than the origin becomes 0, as the unsigned
    // difference would wrap to a huge value.
    const uint64_t now_cs = centiseconds(time_ns > origin_ns_ ? time_ns - origin_ns_ : 0);
    take_picture(s, *taken_);
    if (have_shown_) {
        // Nothing is written for an unchanged screen; the picture on show just lasts longer,
        // because its start_cs stays.
        if (same_picture(*shown_, *taken_)) return;
        if (!recording::gives_way(shown_->start_cs, now_cs)) {
            // A picture is written when its successor arrives, as its duration is known only then.
            // Shown from 100 to 250, it is kept with a delay of 150 centiseconds.
            keep(*shown_, now_cs > shown_->start_cs ? now_cs - shown_->start_cs : 0);
            // Together with the swap at the end, this rotates the buffers: the old shown_ becomes
            // kept_, the new picture becomes shown_, and the old kept_ buffer is free for the next
            // take_picture. It must follow keep, which compares against the previous kept_.
            std::swap(kept_, shown_);
            have_kept_ = true;
            taken_->start_cs = now_cs;
        } else {
            taken_->start_cs = shown_->start_cs;  // the picture shown too briefly gives way
        }
    } else {
        taken_->start_cs = now_cs;
        have_shown_ = true;
    }
    std::swap(shown_, taken_);
}

// A GIF states its screen size ahead of its frames, but the largest size is known only at the end.
// The frames therefore go to a temporary file under the maximum size, and copy_to_file writes the
// real header later. A spool_ left open by a failure here is closed by the destructor.
bool GifRecording::start_spool() {
    spool_file_ = std::tmpfile();
    if (spool_file_ == nullptr) {
        fail(std::string("cannot make a temporary file: ") + std::strerror(errno));
        return false;
    }
    int code = 0;
    spool_ = EGifOpen(spool_file_, write_to, &code);
    if (spool_ == nullptr ||
        EGifPutScreenDesc(spool_, pc::kMaxScreenWidth, pc::kMaxScreenHeight, 8, 0, nullptr) != GIF_OK) {
        fail(gif_error(spool_ != nullptr ? spool_->Error : code));
        return false;
    }
    return true;
}

void GifRecording::keep(const Picture& p, uint64_t delay_cs) {
    if (!error_.empty()) return;
    if (spool_ == nullptr && !start_spool()) return;
    // A picture held longer than one frame's delay can say is kept as several frames.
    FrameKind kind = have_kept_ && same_colours(*kept_, p) ? FrameKind::changes : FrameKind::whole;
    // After the first part the kind becomes repeat, so the rest of a long delay costs one pixel
    // per frame instead of the picture again.
    while (delay_cs > 0 && error_.empty()) {
        const uint64_t part = std::min(delay_cs, kLongestDelayCs);
        delay_cs -= part;
        if (!put_frame(p, kind, static_cast<uint16_t>(part))) fail(gif_error(spool_->Error));
        kind = FrameKind::repeat;
    }
    max_width_ = std::max(max_width_, p.width);
    max_height_ = std::max(max_height_, p.height);
}

// One frame of `p`: the whole picture, the rectangle in which it differs from the picture kept
// last (its unchanged pixels transparent when the table has room for one more colour), or for
// a repeat of the frame before one pixel of it.
bool GifRecording::put_frame(const Picture& p, FrameKind kind, uint16_t delay_cs) {
    const bool since_kept = kind == FrameKind::changes;
    int x0 = 0, y0 = 0, x1 = p.width, y1 = p.height;  // the rectangle, [x0, x1) x [y0, y1)
    const bool whole = kind == FrameKind::whole;
    if (!whole) {
        // An inside-out rectangle, which the min and max below shrink or grow to fit. It stays so
        // when no row differs or the frame is a repeat.
        x0 = p.width, y0 = p.height, x1 = 0, y1 = 0;
        if (since_kept) {
            for (int y = 0; y < p.height; ++y) {
                const uint8_t* a = p.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width);
                const uint8_t* b = kept_->indices.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width);
                if (std::memcmp(a, b, static_cast<size_t>(p.width)) == 0) continue;
                y0 = std::min(y0, y);
                y1 = y + 1;
                // The memcmp above found a difference in this row, so both scans stop inside it.
                // If row 10 differs in columns 5 to 7 and row 12 in columns 3 to 4, the result is
                // x0 = 3, x1 = 8, y0 = 10, y1 = 13.
                int l = 0, r = p.width;
                while (a[l] == b[l]) ++l;
                while (a[r - 1] == b[r - 1]) --r;
                x0 = std::min(x0, l);
                x1 = std::max(x1, r);
            }
        }
        // An image needs at least one pixel to carry its delay. Besides repeats, this covers a
        // picture that returns after a brief one gave way: it then equals kept_.
        if (x1 <= x0 || y1 <= y0) x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    }
    const int w = x1 - x0, h = y1 - y0;
    // The first index past the picture's colours serves as transparent, so it cannot clash with a
    // real one. With 16 colours it is 16 and the table doubles to 32, which keeps the power of two
    // that giflib demands. A table of 256 has no index left, so its pixels are written as they
    // are.
    const int transparent = since_kept && p.colors < 256 ? p.colors : -1;
    GifColorType colours[256] = {};
    for (int i = 0; i < p.colors; ++i) colours[i] = {p.palette[i][0], p.palette[i][1], p.palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(transparent >= 0 ? p.colors * 2 : p.colors, colours);
    if (map == nullptr) return false;
    rect_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = p.indices.data() + static_cast<size_t>(y + y0) * static_cast<size_t>(p.width) + x0;
        uint8_t* out = rect_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (transparent < 0) {
            std::memcpy(out, a, static_cast<size_t>(w));
            continue;
        }
        const uint8_t* b = kept_->indices.data() + static_cast<size_t>(y + y0) * static_cast<size_t>(p.width) + x0;
        for (int x = 0; x < w; ++x) out[x] = a[x] == b[x] ? static_cast<uint8_t>(transparent) : a[x];
    }
    // The rectangle is packed without gaps, so one call can pass all w * h pixels. giflib copies
    // the map for the image, which lets it be freed right after.
    const bool ok = EGifPutImageDesc(spool_, x0, y0, w, h, false, map) == GIF_OK &&
                    EGifPutLine(spool_, rect_.data(), w * h) == GIF_OK;
    GifFreeMapObject(map);
    if (ok) {
        // Delay and transparency are held here, not in the temporary file, which therefore
        // contains images alone. Entries must stay in step with those images, as copy_to_file
        // pairs them by position.
        frames_.push_back({delay_cs, static_cast<int16_t>(transparent), static_cast<uint16_t>(p.width),
                           static_cast<uint16_t>(p.height), whole});
    }
    return ok;
}

bool GifRecording::finish(uint64_t end_ns, std::string& error) {
    if (finished_) {
        error = path_ + ": the recording was already written";
        return false;
    }
    if (have_shown_) {
        const uint64_t end_cs = centiseconds(end_ns > origin_ns_ ? end_ns - origin_ns_ : 0);
        // The last picture has no successor to trigger its keep, so it is written here. Even a
        // recording with a single picture starts its temporary file this way.
        keep(*shown_, recording::held_at_end(shown_->start_cs, end_cs));
    } else {
        fail("nothing was shown to record");
    }
    bool ok = error_.empty() && copy_to_file(error_);
    finished_ = true;
    if (!ok) {
        // Closes the descriptor when copy_to_file did not run or failed before fdopen took it
        // over; after that fd_ is already -1.
        if (fd_ >= 0) close(fd_);
        error = error_;
    }
    fd_ = -1;
    return ok;
}

// The frames of the temporary file into the real one, under the largest size met: a frame of
// that size as its codes stand, a smaller one decoded and centred on black.
bool GifRecording::copy_to_file(std::string& error) {
    int code = 0;
    // Closing writes the end mark that the read loop below stops at. spool_ is then cleared so
    // that the destructor does not close it again.
    if (EGifCloseFile(spool_, &code) != GIF_OK) {
        spool_ = nullptr;
        error = path_ + ": " + gif_error(code);
        return false;
    }
    spool_ = nullptr;
    if (std::fflush(spool_file_) != 0 || std::fseek(spool_file_, 0, SEEK_SET) != 0) {
        error = path_ + ": cannot read the temporary file back: " + std::strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd_, "wb");
    if (file == nullptr) {
        error = path_ + ": " + std::strerror(errno);
        return false;
    }
    fd_ = -1;  // closed with `file` from here on

    GifFileType* in = DGifOpen(spool_file_, read_from, &code);
    GifFileType* out = in != nullptr ? EGifOpen(file, write_to, &code) : nullptr;
    std::string why;
    if (out == nullptr) why = gif_error(code);
    const int W = max_width_, H = max_height_;
    std::vector<GifPixelType> line(static_cast<size_t>(W));
    size_t frame = 0;
    if (why.empty()) {
        // The version goes out with the screen descriptor, so it has to be set first; the loop and
        // control extensions belong to the newer GIF version.
        EGifSetGifVersion(out, true);
        if (EGifPutScreenDesc(out, W, H, 8, 0, nullptr) != GIF_OK || !put_loop_forever(out)) {
            why = gif_error(out->Error);
        }
    }
    while (why.empty()) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(in, &type) != GIF_OK) {
            why = gif_error(in->Error);
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type != IMAGE_DESC_RECORD_TYPE) {
            why = "unexpected record in the temporary file";
            break;
        }
        if (DGifGetImageDesc(in) != GIF_OK || in->Image.ColorMap == nullptr || frame >= frames_.size()) {
            why = "cannot read the temporary file back";
            break;
        }
        const Frame& f = frames_[frame++];
        const int w = in->Image.Width, h = in->Image.Height;
        // Centring uses the size of the picture, not of this image, which may be a small rectangle
        // in it. With left at 160, a rectangle at column 10 of its picture lands at column 170.
        const int left = recording::centred(W, f.picture_width), top = recording::centred(H, f.picture_height);
        if (!put_control(out, f.delay_cs, f.transparent)) {
            why = gif_error(out->Error);
            break;
        }
        // Compressed data can be copied as it stands when the image covers the whole screen or
        // updates part of a picture already there. A smaller whole picture must be redrawn with
        // margins, or a larger one before it would show around its edges.
        if (!f.whole || (w == W && h == H)) {
            bool ok = EGifPutImageDesc(out, in->Image.Left + left, in->Image.Top + top, w, h, false,
                                       in->Image.ColorMap) == GIF_OK;
            int code_size = 0;
            GifByteType* block = nullptr;
            ok = ok && DGifGetCode(in, &code_size, &block) == GIF_OK && EGifPutCode(out, code_size, block) == GIF_OK;
            // The null block that ends the data is passed on before the loop stops, since
            // EGifPutCodeNext then writes the empty block that closes the image.
            while (ok && block != nullptr) {
                ok = DGifGetCodeNext(in, &block) == GIF_OK && EGifPutCodeNext(out, block) == GIF_OK;
            }
            if (!ok) why = gif_error(out->Error != 0 ? out->Error : in->Error);
            continue;
        }
        const BlackTable table(*in->Image.ColorMap);
        bool ok = table.map != nullptr && EGifPutImageDesc(out, 0, 0, W, H, false, table.map) == GIF_OK;
        for (int y = 0; ok && y < H; ++y) {
            std::fill(line.begin(), line.end(), static_cast<GifPixelType>(table.black));
            // Rows of the picture are decoded into the middle of a black line, the others stay
            // black. With H = 480, h = 200 and top = 140, rows 140 to 339 are read. The line has
            // room because W is the largest width kept.
            if (y >= top && y < top + h) ok = DGifGetLine(in, line.data() + left, w) == GIF_OK;
            ok = ok && EGifPutLine(out, line.data(), W) == GIF_OK;
        }
        if (!ok) why = gif_error(out->Error != 0 ? out->Error : in->Error);
    }
    // Both GIFs are closed on failure too, but an error from closing is reported only if nothing
    // failed earlier.
    if (out != nullptr && EGifCloseFile(out, &code) != GIF_OK && why.empty()) why = gif_error(code);
    if (in != nullptr) DGifCloseFile(in, nullptr);
    // The FILE is buffered, so a full disk may show up only when fclose writes out the rest. The
    // recording counts as written only after this succeeds.
    const bool closed = std::fclose(file) == 0;
    if (why.empty() && !closed) why = std::string("cannot write the recording: ") + std::strerror(errno);
    if (!why.empty()) {
        error = path_ + ": " + why;
        return false;
    }
    return true;
}

}  // namespace host
