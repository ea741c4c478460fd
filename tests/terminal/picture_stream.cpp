#include "tests/terminal/picture_stream.h"

#include <zlib.h>

namespace termtest {
namespace {

std::string base64_decode(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : in) {
        const int v = value(c);
        // Padding and line ends are passed over.
        if (v < 0) continue;
        // Old high bits fall off the unsigned value unharmed, as fewer than 8 wait between rounds.
        // "TW" gives 19 and 22: bits is 1238, count 12, and 1238 >> 4 is 77, 'M'; 4 bits stay.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// One sixel image: the body between 'q' and ST. Colours are given in per cent.
pctest::Image decode_sixel(const std::string& s) {
    pctest::Image img;
    size_t i = 0;
    auto number = [&]() {
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        return v;
    };
    uint8_t colours[256][3] = {};
    int x = 0, band = 0, colour = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            ++i;
            // Two aspect numbers are read past before the size. Pixels drawn before this are
            // dropped, since width and height are still 0.
            number(), ++i, number(), ++i;
            img.width = number(), ++i;
            img.height = number();
            img.rgb.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3, 0);
        } else if (c == '#') {
            ++i;
            colour = number() & 0xFF;
            if (i < s.size() && s[i] == ';') {
                ++i;
                number(), ++i;
                for (int k = 0; k < 3; ++k) {
                    // Adding 50 rounds to the nearest: 50 per cent gives 12800 / 100 = 128.
                    colours[colour][k] = static_cast<uint8_t>((number() * 255 + 50) / 100);
                    if (k < 2) ++i;
                }
            }
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else if (c == '!' || (c >= '?' && c <= '~')) {
            int count = 1;
            if (c == '!') {
                ++i;
                count = number();
            }
            if (i >= s.size()) break;
            // One character is a column of six pixels, lowest bit on top: '@' is 1, the top pixel
            // alone, and '~' is 63, all six.
            const int bits = s[i++] - '?';
            for (int k = 0; k < count; ++k, ++x) {
                for (int r = 0; r < 6; ++r) {
                    const int y = band * 6 + r;
                    // Clear bits leave what an earlier colour drew in the band; pixels beyond the
                    // declared size are dropped.
                    if (((bits >> r) & 1) && x < img.width && y < img.height) {
                        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x);
                        uint8_t* p = &img.rgb[at * 3];
                        p[0] = colours[colour][0], p[1] = colours[colour][1], p[2] = colours[colour][2];
                    }
                }
            }
        } else {
            ++i;
        }
    }
    return img;
}

}  // namespace

std::vector<StreamPicture> sixel_pictures(const std::string& output) {
    std::vector<StreamPicture> found;
    size_t at = 0;
    while ((at = output.find("\x1bP", at)) != std::string::npos) {
        const size_t q = output.find('q', at);
        const size_t end = output.find("\x1b\\", at);
        if (q == std::string::npos || end == std::string::npos) break;
        // A 'q' past the end belongs to later output, so this sequence is passed over.
        if (q < end) found.push_back({end + 2, {}, decode_sixel(output.substr(q + 1, end - q - 1))});
        at = end + 2;
    }
    return found;
}

std::vector<StreamPicture> kitty_pictures(const std::string& output) {
    std::vector<StreamPicture> found;
    size_t at = 0;
    bool building = false;
    std::map<std::string, std::string> first;
    std::string data;
    while ((at = output.find("\x1b_G", at)) != std::string::npos) {
        const size_t end = output.find("\x1b\\", at);
        if (end == std::string::npos) break;
        const std::string body = output.substr(at + 3, end - at - 3);
        at = end + 2;
        const size_t semi = body.find(';');
        const std::string control = body.substr(0, semi);
        std::map<std::string, std::string> keys;
        for (size_t p = 0; p < control.size();) {
            size_t comma = control.find(',', p);
            if (comma == std::string::npos) comma = control.size();
            const std::string kv = control.substr(p, comma - p);
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) keys[kv.substr(0, eq)] = kv.substr(eq + 1);
            p = comma + 1;
        }
        // A new a=T discards an unfinished picture's data. Its keys are kept because the checks
        // below need them after the last chunk.
        if (keys["a"] == "T") {
            building = true;
            first = keys;
            data.clear();
        }
        if (!building || semi == std::string::npos) continue;
        // Chunks are joined before decoding, so a group of four base64 characters may run across
        // two of them.
        data += body.substr(semi + 1);
        if (keys["m"] != "0") continue;
        building = false;
        if (first["f"] != "24" || first["o"] != "z" || first["s"].empty() || first["v"].empty()) continue;
        const int w = std::stoi(first["s"]), h = std::stoi(first["v"]);
        const std::string packed = base64_decode(data);
        std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        // uncompress takes the room in size and leaves the length written there, so both too much
        // and too little data reject the picture.
        uLongf size = static_cast<uLongf>(raw.size());
        if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())) != Z_OK ||
            size != raw.size()) {
            continue;
        }
        found.push_back({at, first, pctest::Image{w, h, std::move(raw)}});
    }
    return found;
}

}  // namespace termtest
