/*
 * Converts UTF-8 text for the terminal by briefly switching the process's LC_CTYPE locale.
 * in_users_locale sets the locale the environment names, lets ctype_is_utf8 decide whether
 * in_locale_encoding has to run, and then restores the old one. Both helpers read that
 * process-wide setting, so their answers depend on what is set when they are called.
 */
#include "host/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "host/screen_text.h"
#include "host/utf8.h"

namespace host {
namespace {

bool unset(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || v[0] == '\0';
}

}  // namespace

bool no_locale_named() { return unset("LC_ALL") && unset("LC_CTYPE") && unset("LANG"); }

bool ctype_is_utf8() {
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

std::string in_locale_encoding(const std::string& utf8) {
    std::string out;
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
            // A fresh state lets each character be converted independently of the one before.
            std::mbstate_t state{};
            const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(c.code_point), &state);
            if (n == static_cast<size_t>(-1)) out += ascii_character(c.code_point);
            else out.append(bytes, n);
        }
        // The loop ends only if the length is at least 1, for malformed bytes too.
        p += c.length;
        rest -= c.length;
    }
    return out;
}

std::string in_users_locale(const std::string& utf8) {
    if (no_locale_named()) return utf8;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");  // a locale that is not installed leaves "C": ASCII
    const std::string out = ctype_is_utf8() ? utf8 : in_locale_encoding(utf8);
    std::setlocale(LC_CTYPE, saved.c_str());
    return out;
}

}  // namespace host
