// Helpers for end-to-end tests: run a program through pcrun and read what it left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pctest {

// The build's output folder (programs, pcrun, topic files) and the repository's test data.
std::string bin_dir();
// The programs of the build (pc_add_program's list), in the order they were added.
std::vector<std::string> programs();
std::string testdata_dir();
// A fresh empty folder under the build's temporary area, removed at process exit.
std::string make_temp_dir();
// A fresh folder (make_temp_dir) holding a copy of the build's topic file text01.tp.
std::string lektor_folder();
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// The value of `key` in the desktop entry `text` ("Key=value" lines), "" when it has none.
std::string desktop_entry_value(const std::string& text, const std::string& key);

struct RunResult {
    int exit_code = -1;       // pcrun's exit code
    std::string transcript;   // --transcript, when asked for (transcript = true)
    std::string stderr_text;  // pcrun's standard error
    std::string stdout_text;  // pcrun's standard output (the last text screen)
};

// Runs `pcrun --display none [options] -- PROGRAM args...` in `workdir` (the temporary folder
// of the call when empty). PROGRAM is a program of the build (kalderon, lektor, ...) or a
// path. With transcript = true a --transcript file is added and read back. Standard input is
// /dev/null; relative paths in the options are taken from `workdir`.
RunResult run_pcrun(const std::vector<std::string>& options, const std::string& program,
                    const std::vector<std::string>& args = {}, const std::string& workdir = "",
                    bool transcript = true);

// A .json screenshot.
struct Shot {
    int mode = 0;
    int ax = 0, bx = 0;  // the registers of the last mode set
    bool text = false;
    int width = 0, height = 0, colors = 0;
    int cursor_col = 0, cursor_row = 0;  // 1-based
    bool cursor_visible = false;
    int cursor_start = 0, cursor_end = 0;
    std::vector<std::u32string> rows;  // text modes: 25 rows of 80 code points
    std::vector<std::string> attrs;    // text modes: 25 rows of 160 hex digits

    // 1-based cell access.
    char32_t ch(int col, int row) const;
    uint8_t attr(int col, int row) const;
    // The row's text as UTF-8, trailing blanks kept.
    std::string row_utf8(int row) const;
    // The row as the screen shows it, as UTF-8: hidden text (a foreground of the background's
    // colour) blank, blanks at the end left out.
    std::string shown_row(int row) const;
};
Shot read_shot(const std::string& json_path);

// A .pgm screenshot: one colour index per pixel.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> data;
    uint8_t at(int x, int y) const {
        return data[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
Pixels read_pgm(const std::string& path);

// UTF-8 of the code page's glyphs for a byte string (for comparing screen rows).
std::string cp_to_utf8(const std::string& bytes);

}  // namespace pctest
