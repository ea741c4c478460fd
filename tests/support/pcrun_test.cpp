// Running programs through pcrun in tests, and reading what they left behind.
#include "tests/support/pcrun_test.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "host/utf8.h"
#include "pc/model/font.h"
#include "tests/support/child_process.h"

namespace pctest {
namespace {

std::vector<std::string>& temp_dirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

void remove_temp_dirs() {
    std::error_code ignored;
    for (const std::string& d : temp_dirs()) std::filesystem::remove_all(d, ignored);
}

// Moves on by the byte length of each decoded character, so the result has one element per screen
// column and can be indexed by column. Bad bytes throw rather than shift the columns after them.
std::u32string decode_utf8(const std::string& s) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const host::Utf8Char c = host::decode_utf8(bytes + i, s.size() - i);
        if (c.status != host::Utf8Char::ok) throw std::runtime_error("bad UTF-8 in a screenshot row");
        out += c.code_point;
        i += c.length;
    }
    return out;
}

}  // namespace

std::vector<std::string> programs() {
    std::vector<std::string> names;
    std::string list = PCTEST_PROGRAMS;
    for (size_t at = 0; at < list.size();) {
        // For the last name find gives npos, which min turns into the list's length, so the loop
        // ends after it. Empty names are skipped: "a,,b" gives "a" and "b".
        const size_t end = std::min(list.find(',', at), list.size());
        if (end > at) names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::string bin_dir() {
    const char* env = std::getenv("PC_BIN_DIR");
    // An empty PC_BIN_DIR counts as unset.
    return env != nullptr && *env != '\0' ? env : PCTEST_BIN_DIR;
}

std::string testdata_dir() { return PCTEST_TESTDATA_DIR; }

std::string make_temp_dir() {
    static std::once_flag registered;
    // The list is made before the handler is registered, so it outlives the handler.
    std::call_once(registered, [] {
        temp_dirs();
        std::atexit(remove_temp_dirs);
    });
    std::filesystem::create_directories(PCTEST_TMP_DIR);
    std::string pattern = std::string(PCTEST_TMP_DIR) + "/run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder under " + std::string(PCTEST_TMP_DIR));
    }
    temp_dirs().push_back(pattern);
    return pattern;
}

// Each call gives a fresh folder with its own copy of the text, so a program that changes the file
// does not touch the one in bin_dir().
std::string lektor_folder() {
    const std::string dir = make_temp_dir();
    std::filesystem::copy_file(bin_dir() + "/text01.tp", dir + "/text01.tp");
    return dir;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string desktop_entry_value(const std::string& text, const std::string& key) {
    // The newline in front ties the key to the start of a line, so "Name" does not match inside
    // "GenericName=". A key on the very first line is therefore not found.
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    // Skips the newline, the key and '='. In "[D]\nName=X\n" the match is at 3 and the value
    // starts at 3 + 4 + 2 = 9. Without a closing newline the length below becomes huge and substr
    // stops at the end of the text.
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

// Builds pcrun's command line, runs it to its end without a time limit, and collects the exit code
// and output. A failed fork throws, while a failed exec shows up as exit code 127 from
// start_child's child.
RunResult run_pcrun(const std::vector<std::string>& options, const std::string& program,
                    const std::vector<std::string>& args, const std::string& workdir,
                    bool transcript) {
    const std::string dir = workdir.empty() ? make_temp_dir() : workdir;
    // The captured streams, transcript and recording get a folder apart from the working folder,
    // so a test that looks at what the program left in workdir does not find them there.
    const std::string out_dir = make_temp_dir();
    const std::string transcript_path = out_dir + "/transcript";
    const std::string stdout_path = out_dir + "/stdout";
    const std::string stderr_path = out_dir + "/stderr";

    std::vector<std::string> argv_text = {bin_dir() + "/pcrun", "--display", "none"};
    argv_text.insert(argv_text.end(), options.begin(), options.end());
    // PCTEST_RECORD set: every run is also recorded, to show that recording changes nothing
    // the tests see.
    const char* record = std::getenv("PCTEST_RECORD");
    // A test that passes --record itself keeps its own recording, and no second one is asked for.
    if (record != nullptr && *record != '\0' &&
        std::find(options.begin(), options.end(), "--record") == options.end()) {
        argv_text.push_back("--record");
        argv_text.push_back(out_dir + "/run.gif");
    }
    if (transcript) {
        argv_text.push_back("--transcript");
        argv_text.push_back(transcript_path);
    }
    argv_text.push_back("--");
    // A bare name is taken from the build's program folder; a name with a slash is used as a path
    // as it stands.
    argv_text.push_back(program.find('/') == std::string::npos ? bin_dir() + "/" + program : program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    RunResult result;
    const pid_t pid = start_child({.argv = argv_text, .workdir = dir, .stdout_path = stdout_path, .stderr_path = stderr_path});
    if (pid < 0) throw std::runtime_error("cannot fork to run pcrun");
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.stdout_text = read_file(stdout_path);
    result.stderr_text = read_file(stderr_path);
    // read_file throws on a file it cannot open, so a run that left no transcript is recognised
    // first and the field keeps its initial value.
    if (transcript && access(transcript_path.c_str(), F_OK) == 0) result.transcript = read_file(transcript_path);
    return result;
}

// Columns and rows count from 1, as in the programs. A place outside the stored rows gives 0, also
// when the screenshot had no rows at all.
char32_t Shot::ch(int col, int row) const {
    if (row < 1 || row > static_cast<int>(rows.size())) return 0;
    const std::u32string& r = rows[static_cast<size_t>(row - 1)];
    if (col < 1 || col > static_cast<int>(r.size())) return 0;
    return r[static_cast<size_t>(col - 1)];
}

uint8_t Shot::attr(int col, int row) const {
    if (row < 1 || row > static_cast<int>(attrs.size())) return 0;
    const std::string& a = attrs[static_cast<size_t>(row - 1)];
    if (col < 1 || static_cast<size_t>(col) * 2 > a.size()) return 0;
    // Each cell is two hex digits, so column col starts at (col - 1) * 2: in "071E" column 2 reads
    // "1E", which is 1Eh. The check above needs both digits to be present.
    return static_cast<uint8_t>(std::stoul(a.substr(static_cast<size_t>(col - 1) * 2, 2), nullptr, 16));
}

std::string Shot::row_utf8(int row) const {
    std::string out;
    if (row < 1 || row > static_cast<int>(rows.size())) return out;
    for (char32_t c : rows[static_cast<size_t>(row - 1)]) host::append_utf8(out, c);
    return out;
}

std::string Shot::shown_row(int row) const {
    std::string out;
    if (row < 1 || row > static_cast<int>(rows.size())) return out;
    // Length of the output in bytes just after the last character that is not a blank. Cutting
    // there trims the row's end and cannot split a UTF-8 character.
    size_t kept = 0;
    for (int col = 1; col <= static_cast<int>(rows[static_cast<size_t>(row - 1)].size()); ++col) {
        const uint8_t a = attr(col, row);
        // Text whose foreground equals its background is hidden and becomes a blank. The mask 07h
        // leaves out the blink bit: F7h has foreground 7 and background 7 and is hidden, while 08h
        // has 8 on 0 and shows.
        const char32_t c = (a & 0x0F) == ((a >> 4) & 0x07) ? U' ' : ch(col, row);
        host::append_utf8(out, c);
        if (c != U' ') kept = out.size();
    }
    out.resize(kept);
    return out;
}

// A missing field throws through at(), so a changed screenshot format fails the test at once. Only
// "rows" and "attrs" may be absent; ch() and attr() then give 0 everywhere.
Shot read_shot(const std::string& json_path) {
    const nlohmann::json j = nlohmann::json::parse(read_file(json_path));
    Shot s;
    s.mode = j.at("mode").get<int>();
    s.ax = j.at("ax").get<int>();
    s.bx = j.at("bx").get<int>();
    s.text = j.at("text").get<bool>();
    s.width = j.at("width").get<int>();
    s.height = j.at("height").get<int>();
    s.colors = j.at("colors").get<int>();
    const nlohmann::json& c = j.at("cursor");
    s.cursor_col = c.at("col").get<int>();
    s.cursor_row = c.at("row").get<int>();
    s.cursor_visible = c.at("visible").get<bool>();
    s.cursor_start = c.at("start").get<int>();
    s.cursor_end = c.at("end").get<int>();
    if (j.contains("rows")) {
        for (const auto& r : j.at("rows")) s.rows.push_back(decode_utf8(r.get<std::string>()));
    }
    if (j.contains("attrs")) {
        for (const auto& a : j.at("attrs")) s.attrs.push_back(a.get<std::string>());
    }
    return s;
}

Pixels read_pgm(const std::string& path) {
    const std::string bytes = read_file(path);
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    Pixels p;
    in >> magic >> p.width >> p.height >> maxval;
    if (magic != "P5" || p.width <= 0 || p.height <= 0 || maxval != 255) {
        throw std::runtime_error(path + ": not a binary PGM of bytes");
    }
    in.get();  // the single blank after the header
    // The pixels start here: for "P5\n2 1\n255\nAB" the header takes 11 bytes, and 2 * 1 pixels
    // need a file of at least 13. Bytes after the pixels are ignored.
    const size_t offset = static_cast<size_t>(in.tellg());
    // Both sides are widened before multiplying, so a large picture does not overflow int.
    const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (bytes.size() < offset + count) throw std::runtime_error(path + ": the PGM is cut short");
    p.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
    return p;
}

std::string cp_to_utf8(const std::string& bytes) {
    std::string out;
    // The cast keeps bytes from 80h up from becoming negative indexes where char is signed; 9Ch
    // then finds its entry, "Ł".
    for (const char b : bytes) host::append_utf8(out, pc::codepage_unicode[static_cast<unsigned char>(b)]);
    return out;
}

}  // namespace pctest
