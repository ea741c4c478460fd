#include "host/terminal/sixel_encoder.h"

#include <cstring>
#include <vector>

namespace host {
namespace {

void append_number(std::string& out, int v) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0) out += buf[--n];
}

// A run of one sixel: three or fewer written out, more as "!count".
void append_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

}  // namespace

void encode_sixel(const uint8_t* indices, int width, int height, const uint8_t palette[256][3],
                  std::string& out) {
    if (width <= 0 || height <= 0) return;
    bool used[256] = {};
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) used[indices[i]] = true;

    // P2 = 1: pixels not painted stay as they are; every pixel is painted here anyway.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);
    // Registers numbered from 0 in the order of the palette: a terminal may have few.
    int reg[256] = {};
    int registers = 0;
    for (int c = 0; c < 256; ++c) {
        if (!used[c]) continue;
        reg[c] = registers++;
        // Colours in percent, rounded to the nearest.
        out += '#';
        append_number(out, reg[c]);
        out += ";2;";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) out += ';';
            append_number(out, (palette[c][k] * 100 + 127) / 255);
        }
    }

    // For each band: the six bits of every column for every colour present in it.
    std::vector<uint8_t> bits(static_cast<size_t>(256) * static_cast<size_t>(width), 0);
    for (int top = 0; top < height; top += 6) {
        const int rows = height - top < 6 ? height - top : 6;
        bool present[256] = {};
        for (int r = 0; r < rows; ++r) {
            const uint8_t* row = indices + static_cast<size_t>(top + r) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                const uint8_t c = row[x];
                if (!present[c]) {
                    present[c] = true;
                    std::memset(&bits[static_cast<size_t>(c) * static_cast<size_t>(width)], 0, static_cast<size_t>(width));
                }
                bits[static_cast<size_t>(c) * static_cast<size_t>(width) + static_cast<size_t>(x)] |= static_cast<uint8_t>(1u << r);
            }
        }
        bool first = true;
        for (int c = 0; c < 256; ++c) {
            if (!present[c]) continue;
            if (!first) out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            append_number(out, reg[c]);
            const uint8_t* line = &bits[static_cast<size_t>(c) * static_cast<size_t>(width)];
            // Trailing empty sixels need not be sent.
            int end = width;
            while (end > 0 && line[end - 1] == 0) --end;
            int x = 0;
            while (x < end) {
                const uint8_t v = line[x];
                int run = 1;
                while (x + run < end && line[x + run] == v) ++run;
                append_run(out, static_cast<char>('?' + v), run);
                x += run;
            }
        }
        out += '-';  // next band
    }
    out += "\x1b\\";
}

}  // namespace host
