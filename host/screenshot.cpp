// Screenshots: .json (state and text), .pgm (colour indices), .png (the picture).
#include "host/screenshot.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output_file.h"
#include "host/png_writer.h"
#include "host/utf8.h"
#include "pc/model/font.h"
#include "pc/model/render.h"

namespace host {
namespace {

// Something must stand before the ending: with n = 4, ".png" has size 4 and fails the first test,
// while "a.png" passes. Bytes are compared as they are, so "a.PNG" does not match.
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
    return write_output_file(file, bytes, count, error);
}

bool write_pgm(const pc::Screen& s, const std::string& file, std::string& error) {
    if (s.text) {
        error = file + ": a .pgm screenshot needs a graphics mode (the screen is in text mode)";
        return false;
    }
    // Must come before the casts to size_t below, where a negative size would turn into a huge
    // count.
    if (s.width <= 0 || s.height <= 0) {
        error = file + ": the screen has no pixels to write";
        return false;
    }
    // Two positive ints take at most 20 digits and the fixed text 9 bytes more, so with the NUL
    // the header fits and n is its true length.
    char header[32];
    const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", s.width, s.height);
    std::string out(header, static_cast<size_t>(n));
    out.append(reinterpret_cast<const char*>(s.pixels), static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    return write_file(file, out.data(), out.size(), error);
}

bool write_png_shot(const pc::Screen& s, const std::string& file, std::string& error) {
    std::vector<uint32_t> pixels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    pc::render_rgb(s, pixels.data(), true);
    return write_png(file, pixels.data(), s.width, s.height, &error);
}

}  // namespace

// The endings here and in write_screenshot must stay the same set, or a name accepted here would
// be refused when the shot is written.
bool is_screenshot_name(const std::string& file) {
    return ends_with(file, ".json") || ends_with(file, ".pgm") || ends_with(file, ".png");
}

std::string screenshot_json(const pc::Screen& s) {
    // The outer brace stays open so that text modes can add their rows and attributes before it is
    // closed at the end. A cursor whose start is greater than its end counts as hidden: start 32,
    // end 7 gives "visible": false.
    char head[320];
    std::snprintf(head, sizeof head,
                  "{\"mode\": %u, \"ax\": %u, \"bx\": %u, \"text\": %s, \"width\": %d, "
                  "\"height\": %d, \"colors\": %d, \"cursor\": {\"col\": %d, \"row\": %d, "
                  "\"visible\": %s, \"start\": %u, \"end\": %u}",
                  static_cast<unsigned>(s.mode), static_cast<unsigned>(s.ax),
                  static_cast<unsigned>(s.bx), s.text ? "true" : "false", s.width, s.height,
                  s.colors, s.cursor.column + 1, s.cursor.row + 1,
                  s.cursor.start <= s.cursor.end ? "true" : "false",
                  static_cast<unsigned>(s.cursor.start), static_cast<unsigned>(s.cursor.end));
    std::string out = head;
    if (s.text) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string rows = ",\n \"rows\": [", attrs = ",\n \"attrs\": [";
        for (int row = 0; row < pc::kTextRows; ++row) {
            const uint8_t* cells = s.cells[row];
            rows += row == 0 ? "\n  \"" : ",\n  \"";
            attrs += row == 0 ? "\n  \"" : ",\n  \"";
            for (int col = 0; col < pc::kTextColumns; ++col) {
                append_json_char(rows, pc::codepage_unicode[cells[col * 2]]);
                const uint8_t a = cells[col * 2 + 1];
                // Cells are byte pairs, character then attribute. The high digit goes first:
                // attribute 0x1F at col 3 gives "1F" as digits 6 and 7 of its row, counted from 0.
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

bool write_screenshot(const pc::Screen& s, const std::string& file, std::string& error) {
    if (ends_with(file, ".json")) {
        const std::string json = screenshot_json(s);
        return write_file(file, json.data(), json.size(), error);
    }
    if (ends_with(file, ".pgm")) return write_pgm(s, file, error);
    if (ends_with(file, ".png")) return write_png_shot(s, file, error);
    error = file + ": a screenshot file ends in .json, .pgm or .png";
    return false;
}

}  // namespace host
