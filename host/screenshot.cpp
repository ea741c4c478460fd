// Screenshots: .json (state and text), .pgm (colour indices), .png (the picture).
#include "host/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/png_writer.h"
#include "host/utf8.h"
#include "pc/font.h"
#include "pc/render.h"

namespace host {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

void append_json_char(std::string& out, char32_t c) {
    if (c == U'"' || c == U'\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
        out += escaped;
    } else {
        append_utf8(out, c);
    }
}

bool write_file(const std::string& file, const void* bytes, size_t count, std::string& error) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes, 1, count, f) == count;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = file + ": cannot write the screenshot";
        return false;
    }
    return true;
}

bool write_pgm(const pc::Machine& m, const std::string& file, std::string& error) {
    if (m.mode.memory == pc::VideoMemory::text) {
        error = file + ": a .pgm screenshot needs a graphics mode (the screen is in text mode)";
        return false;
    }
    const int width = m.mode.width, height = m.mode.height;
    std::vector<uint8_t> pixels(static_cast<size_t>(pc::kMaxRenderWidth) * pc::kMaxRenderHeight);
    if (width <= 0 || height <= 0 || width > pc::kMaxRenderWidth || height > pc::kMaxRenderHeight ||
        !pc::render_indices(m, pixels.data())) {
        error = file + ": the screen has no pixels to write";
        return false;
    }
    char header[32];
    const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", width, height);
    std::string out(header, static_cast<size_t>(n));
    out.append(reinterpret_cast<const char*>(pixels.data()), static_cast<size_t>(width) * height);
    return write_file(file, out.data(), out.size(), error);
}

bool write_png_shot(const pc::Machine& m, const std::string& file, std::string& error) {
    std::vector<uint32_t> pixels(static_cast<size_t>(pc::kMaxRenderWidth) * pc::kMaxRenderHeight);
    int width = 0, height = 0;
    pc::render_rgb(m, pixels.data(), &width, &height, true);
    return write_png(file, pixels.data(), width, height, &error);
}

}  // namespace

bool is_screenshot_name(const std::string& file) {
    return ends_with(file, ".json") || ends_with(file, ".pgm") || ends_with(file, ".png");
}

std::string screenshot_json(const pc::Machine& m) {
    const bool text = m.mode.memory == pc::VideoMemory::text;
    const bool visible = m.cursor_start <= m.cursor_end;
    char head[320];
    std::snprintf(head, sizeof head,
                  "{\"mode\": %u, \"ax\": %u, \"bx\": %u, \"text\": %s, \"width\": %u, "
                  "\"height\": %u, \"colors\": %u, "
                  "\"cursor\": {\"col\": %d, \"row\": %d, \"visible\": %s, \"start\": %u, "
                  "\"end\": %u}",
                  static_cast<unsigned>(m.mode.number), static_cast<unsigned>(m.mode.ax),
                  static_cast<unsigned>(m.mode.bx), text ? "true" : "false",
                  static_cast<unsigned>(m.mode.width), static_cast<unsigned>(m.mode.height),
                  static_cast<unsigned>(m.mode.colors), m.cursor_column + 1, m.cursor_row + 1,
                  visible ? "true" : "false", static_cast<unsigned>(m.cursor_start),
                  static_cast<unsigned>(m.cursor_end));
    std::string out = head;
    if (text) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string rows = ",\n \"rows\": [", attrs = ",\n \"attrs\": [";
        for (int row = 0; row < kRows; ++row) {
            const uint8_t* cells = &m.text_memory[static_cast<size_t>(row) * kColumns * 2];
            rows += row == 0 ? "\n  \"" : ",\n  \"";
            attrs += row == 0 ? "\n  \"" : ",\n  \"";
            for (int col = 0; col < kColumns; ++col) {
                append_json_char(rows, pc::codepage_unicode[cells[col * 2]]);
                const uint8_t a = cells[col * 2 + 1];
                attrs += kHex[a >> 4];
                attrs += kHex[a & 15];
            }
            rows += '"';
            attrs += '"';
        }
        out += rows + "]" + attrs + "]";
    }
    out += "}\n";
    return out;
}

bool write_screenshot(const pc::Machine& m, const std::string& file, std::string& error) {
    if (ends_with(file, ".json")) {
        const std::string json = screenshot_json(m);
        return write_file(file, json.data(), json.size(), error);
    }
    if (ends_with(file, ".pgm")) return write_pgm(m, file, error);
    if (ends_with(file, ".png")) return write_png_shot(m, file, error);
    error = file + ": a screenshot file ends in .json, .pgm or .png";
    return false;
}

}  // namespace host
