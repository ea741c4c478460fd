// Build tool: makes the screen's glyph tables from the system's console fonts.
//
//   make_font CODEPAGE.tsv OUT.cpp FONT8 FONT14 FONT16 FALLBACK16
//
// Reads the PSF fonts (version 1 or 2, gzip-compressed or not) with their Unicode tables
// and the code page (byte -> code point), and writes font_8x8, font_8x14, font_8x16 and
// codepage_unicode. Each byte's glyph is found by its code point: in the font of that height
// first, for 16 lines then in FALLBACK16; an 8- or 14-line glyph missing from its font is
// made from the 16-line one by dropping rows evenly. Where the 16-line font draws a
// character with the glyph of another character of the code page (an approximation), the
// fallback's own glyph is taken. A code point found nowhere gives a blank glyph, and the
// tool names it on standard error.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Font {
    std::string path;
    int height = 0;
    std::vector<uint8_t> glyphs;        // height bytes per glyph (8 pixels wide)
    std::map<uint32_t, size_t> by_code;  // code point -> glyph number

    const uint8_t* find(uint32_t cp) const {
        auto it = by_code.find(cp);
        return it == by_code.end() ? nullptr : &glyphs[it->second * static_cast<size_t>(height)];
    }

    // True when this font draws `cp` with the same glyph as another character of the code
    // page: the font only approximates it (double box lines drawn as single ones, say).
    bool approximates(uint32_t cp, const std::vector<uint32_t>& codepage) const {
        auto it = by_code.find(cp);
        if (it == by_code.end()) return false;
        for (uint32_t other : codepage) {
            if (other == cp) continue;
            auto o = by_code.find(other);
            if (o != by_code.end() && o->second == it->second) return true;
        }
        return false;
    }
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "make_font: %s\n", why.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_gz(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) fail("cannot open " + path);
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    int n;
    while ((n = gzread(f, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    if (n < 0) fail("cannot read " + path);
    gzclose(f);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
           (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// One UTF-8 character at `i` of d (advancing i); 0xFFFFFFFF when malformed.
uint32_t utf8_at(const std::vector<uint8_t>& d, size_t& i, size_t end) {
    uint8_t b = d[i++];
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0) return 0xFFFFFFFF;
    uint32_t cp = more == 0 ? b : static_cast<uint32_t>(b & (0x3F >> more));
    for (int k = 0; k < more; ++k) {
        if (i >= end || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (d[i++] & 0x3Fu);
    }
    return cp;
}

Font load_psf(const std::string& path) {
    std::vector<uint8_t> d = read_gz(path);
    Font font;
    font.path = path;
    size_t count = 0, glyph_bytes = 0, header = 0;
    bool has_table = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        uint8_t mode = d[2];
        glyph_bytes = d[3];
        count = (mode & 1) ? 512 : 256;
        has_table = (mode & 6) != 0;
        header = 4;
        font.height = static_cast<int>(glyph_bytes);
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        psf2 = true;
        header = le32(d, 8);
        has_table = (le32(d, 12) & 1) != 0;
        count = le32(d, 16);
        glyph_bytes = le32(d, 20);
        font.height = static_cast<int>(le32(d, 24));
        if (le32(d, 28) != 8) fail(path + ": glyphs are not 8 pixels wide");
    } else {
        fail(path + ": not a PSF font");
    }
    if (font.height <= 0 || glyph_bytes != static_cast<size_t>(font.height)) {
        fail(path + ": unexpected glyph size");
    }
    size_t table = header + count * glyph_bytes;
    if (d.size() < table) fail(path + ": truncated");
    font.glyphs.assign(d.begin() + static_cast<long>(header), d.begin() + static_cast<long>(table));
    if (!has_table) fail(path + ": no Unicode table");

    // Each glyph's entry: its code points, then sequences (ignored), then a terminator.
    size_t i = table;
    for (size_t g = 0; g < count && i < d.size(); ++g) {
        bool in_sequence = false;
        if (psf2) {
            while (i < d.size() && d[i] != 0xFF) {
                if (d[i] == 0xFE) {
                    in_sequence = true;
                    ++i;
                    continue;
                }
                uint32_t cp = utf8_at(d, i, d.size());
                if (!in_sequence && cp != 0xFFFFFFFF) font.by_code.emplace(cp, g);
            }
            ++i;
        } else {
            while (i + 1 < d.size()) {
                uint32_t u = d[i] | static_cast<uint32_t>(d[i + 1] << 8);
                i += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence) font.by_code.emplace(u, g);
            }
        }
    }
    return font;
}

std::vector<uint32_t> load_codepage(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    std::vector<uint32_t> cp(256, 0xFFFFFFFF);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte_text, code_text;
        if (!(fields >> byte_text >> code_text)) continue;
        if (code_text.rfind("U+", 0) != 0) continue;  // the heading
        unsigned long b = std::strtoul(byte_text.c_str(), nullptr, 16);
        if (b > 255) fail(path + ": bad byte " + byte_text);
        cp[b] = static_cast<uint32_t>(std::strtoul(code_text.c_str() + 2, nullptr, 16));
    }
    for (size_t b = 0; b < 256; ++b) {
        if (cp[b] == 0xFFFFFFFF) fail(path + ": no code point for byte " + std::to_string(b));
    }
    return cp;
}

void write_table(std::FILE* out, const char* name, int height,
                 const std::vector<std::vector<uint8_t>>& glyphs) {
    std::fprintf(out, "const uint8_t %s[256][%d] = {\n", name, height);
    for (size_t b = 0; b < 256; ++b) {
        std::fprintf(out, "    {");
        for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
            std::fprintf(out, "%s0x%02X", r ? ", " : "", glyphs[b][r]);
        }
        std::fprintf(out, "},  // %02X\n", static_cast<unsigned>(b));
    }
    std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: make_font CODEPAGE.tsv OUT.cpp FONT8 FONT14 FONT16 FALLBACK16\n");
        return 2;
    }
    std::vector<uint32_t> codepage = load_codepage(argv[1]);
    Font font8 = load_psf(argv[3]), font14 = load_psf(argv[4]);
    Font font16 = load_psf(argv[5]), fallback16 = load_psf(argv[6]);
    if (font8.height != 8 || font14.height != 14 || font16.height != 16 ||
        fallback16.height != 16) {
        fail("the fonts must be 8, 14, 16 and 16 lines high");
    }

    std::vector<std::vector<uint8_t>> g8(256, std::vector<uint8_t>(8, 0));
    std::vector<std::vector<uint8_t>> g14(256, std::vector<uint8_t>(14, 0));
    std::vector<std::vector<uint8_t>> g16(256, std::vector<uint8_t>(16, 0));
    for (size_t b = 0; b < 256; ++b) {
        uint32_t cp = codepage[b];
        // The fallback's own glyph is better than an approximation shared with another
        // character of the screen.
        const uint8_t* tall = font16.find(cp);
        if (tall == nullptr ||
            (font16.approximates(cp, codepage) && fallback16.find(cp) != nullptr &&
             !fallback16.approximates(cp, codepage))) {
            tall = fallback16.find(cp);
        }
        if (tall != nullptr) std::memcpy(g16[b].data(), tall, 16);
        struct Short {
            const Font& font;
            std::vector<uint8_t>& out;
        } shorts[] = {{font8, g8[b]}, {font14, g14[b]}};
        bool found_all = tall != nullptr;
        for (Short& s : shorts) {
            int h = s.font.height;
            if (const uint8_t* own = s.font.find(cp)) {
                std::memcpy(s.out.data(), own, static_cast<size_t>(h));
            } else if (tall != nullptr) {
                for (size_t r = 0; r < static_cast<size_t>(h); ++r) s.out[r] = tall[r * 16 / static_cast<size_t>(h)];
            } else {
                found_all = false;
            }
        }
        if (!found_all) {
            std::fprintf(stderr, "make_font: byte %02X (U+%04X) has no glyph in some height; "
                         "left blank there\n", static_cast<unsigned>(b), cp);
        }
    }

    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) fail(std::string("cannot write ") + argv[2]);
    std::fprintf(out, "// Generated by make_font from %s, %s, %s and %s. Do not edit.\n",
                 font8.path.c_str(), font14.path.c_str(), font16.path.c_str(),
                 fallback16.path.c_str());
    std::fprintf(out, "#include \"pc/model/font.h\"\n\nnamespace pc {\n\n");
    write_table(out, "font_8x8", 8, g8);
    write_table(out, "font_8x14", 14, g14);
    write_table(out, "font_8x16", 16, g16);
    std::fprintf(out, "const uint32_t codepage_unicode[256] = {\n");
    for (size_t b = 0; b < 256; ++b) {
        std::fprintf(out, "%s0x%04X,%s", b % 8 == 0 ? "    " : " ", codepage[b],
                     b % 8 == 7 ? "\n" : "");
    }
    std::fprintf(out, "};\n\n}  // namespace pc\n");
    if (std::fclose(out) != 0) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
