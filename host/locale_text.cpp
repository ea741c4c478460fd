#include "host/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "host/utf8.h"

namespace host {
namespace {

bool unset(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || v[0] == '\0';
}

}  // namespace

char ascii_stand_in(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    switch (c) {
        case U'─': case U'═': return '-';
        case U'│': case U'║': return '|';
        case U'ą': return 'a';
        case U'Ą': return 'A';
        case U'ć': return 'c';
        case U'Ć': return 'C';
        case U'ę': return 'e';
        case U'Ę': return 'E';
        case U'ł': return 'l';
        case U'Ł': return 'L';
        case U'ń': return 'n';
        case U'Ń': return 'N';
        case U'ó': return 'o';
        case U'Ó': return 'O';
        case U'ś': return 's';
        case U'Ś': return 'S';
        case U'ź': case U'ż': return 'z';
        case U'Ź': case U'Ż': return 'Z';
        case U'←': case U'◄': return '<';
        case U'→': case U'►': return '>';
        case U'↑': case U'▲': return '^';
        case U'↓': case U'▼': return 'v';
        default: break;
    }
    if (c >= 0x2500 && c <= 0x257F) return '+';  // the other box lines: corners and crossings
    if (c >= 0x2580 && c <= 0x259F) return '#';  // blocks and shades
    return '?';
}

std::string in_users_locale(const std::string& utf8) {
    if (unset("LC_ALL") && unset("LC_CTYPE") && unset("LANG")) return utf8;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");  // a locale that is not installed leaves "C": ASCII
    const char* set = nl_langinfo(CODESET);
    std::string out;
    if (set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0)) {
        out = utf8;
    } else {
        const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
        size_t rest = utf8.size();
        while (rest > 0) {
            const Utf8Char c = decode_utf8(p, rest);
            if (c.status != Utf8Char::ok) {
                out += '?';
            } else if (c.code_point < 0x80) {
                out += static_cast<char>(c.code_point);
            } else {
                char bytes[MB_LEN_MAX];
                std::mbstate_t state{};
                const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(c.code_point), &state);
                if (n == static_cast<size_t>(-1)) out += ascii_stand_in(c.code_point);
                else out.append(bytes, n);
            }
            p += c.length;
            rest -= c.length;
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return out;
}

}  // namespace host
