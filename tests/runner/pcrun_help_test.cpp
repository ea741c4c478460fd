// pcrun --help and its man page tell of every option, key name and environment variable the
// sources know, so that none is added without a word for users; --version ends with 0.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

namespace fs = std::filesystem;

// Every word between `before` and `after` in the .cpp files of `folders` under the sources,
// where the word is made of letters, digits, "-" and "_" and starts with `start`.
std::set<std::string> found_in_sources(const std::vector<std::string>& folders,
                                       const std::string& before, const std::string& after,
                                       const std::string& start) {
    // A set, so that a word used in several sources is checked once.
    std::set<std::string> found;
    // The cast is needed because isalnum is undefined for a negative char, which a byte above 0x7F
    // may be.
    const auto is_word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    };
    for (const std::string& folder : folders) {
        for (const auto& e : fs::recursive_directory_iterator(std::string(PC_SOURCE_DIR) + "/" + folder)) {
            if (e.path().extension() != ".cpp") continue;
            const std::string text = pctest::read_file(e.path().string());
            for (size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
                size_t end = at + before.size();
                while (end < text.size() && is_word(text[end])) ++end;
                const std::string word = text.substr(at + before.size(), end - at - before.size());
                // The word must go on past `start`, and `after` must follow it directly. With an
                // empty `start` this still drops empty words. For the options, name == "--keys"
                // gives --keys, while a comparison with a word lacking the dashes is passed over.
                if (word.compare(0, start.size(), start) == 0 && word.size() > start.size() &&
                    text.compare(end, after.size(), after) == 0) {
                    found.insert(word);
                }
            }
        }
    }
    return found;
}

// "F1 ... F12" covers the function keys between.
bool between_f1_and_f12(const std::string& name) {
    // F1 and F12 give false and so must be named themselves. A name such as "Foo" gives 0 from
    // atoi and is checked like any other.
    if (name.size() < 2 || name[0] != 'F') return false;
    const int n = std::atoi(name.c_str() + 1);
    return n >= 2 && n <= 11;
}

// Runs argv to its end and returns its standard output. The file is read only after wait_exit,
// when the output is complete.
std::string output_of(const std::vector<std::string>& argv, int* code) {
    const std::string dir = pctest::make_temp_dir();
    const pid_t pid = pctest::start_child({.argv = argv, .stdout_path = dir + "/out"});
    *code = pctest::wait_exit(pid, std::chrono::seconds(20));
    return pctest::read_file(dir + "/out");
}

// The man page as text, its "\-" as "-".
std::string man_page_source() {
    std::string page = pctest::read_file(std::string(PC_BUILD_DIR) + "/packaging/man/pcrun.1");
    // Only the backslash is erased and the search goes on from the same place, so "\-\-keys"
    // becomes "--keys", the spelling the sources use.
    for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) {
        page.erase(at, 1);
    }
    return page;
}

TEST(PcrunHelp, NamesEveryOptionKeyNameAndEnvironmentVariable) {
    int code = -1;
    const std::string help = output_of({pctest::bin_dir() + "/pcrun", "--help"}, &code);
    EXPECT_EQ(code, 0);
    const std::string page = man_page_source();
    const std::set<std::string> options = found_in_sources({"host"}, "name == \"", "\"", "--");
    const std::set<std::string> keys = found_in_sources({"host"}, "{\"", "\", Key::", "");
    const std::set<std::string> variables = found_in_sources({"pc", "host"}, "getenv(\"", "\")", "PC_");
    // Lower bounds for the scan itself: if the sources came to write these comparisons or tables
    // differently, the sets would be empty and the loop below would pass without checking
    // anything. A change of that style needs new patterns above.
    EXPECT_GE(options.size(), 8u);
    EXPECT_GE(keys.size(), 40u);
    EXPECT_GE(variables.size(), 4u);
    for (const std::set<std::string>* names : {&options, &keys, &variables}) {
        for (const std::string& name : *names) {
            if (between_f1_and_f12(name)) continue;
            EXPECT_TRUE(help.find(name) != std::string::npos) << name << " is not in pcrun --help";
            EXPECT_TRUE(page.find(name) != std::string::npos) << name << " is not in pcrun(1)";
        }
    }
    // Parts of the script syntax, file formats and exit codes that are listed by hand, as the
    // three patterns above don't look for them. A new one has to be added here.
    for (const char* part : {"shot:", "poll:", "frame:", "key:", ".json", ".pgm", ".png",
                             "124", "125", "130", "--version"}) {
        EXPECT_TRUE(help.find(part) != std::string::npos) << part << " is not in pcrun --help";
        EXPECT_TRUE(page.find(part) != std::string::npos) << part << " is not in pcrun(1)";
    }
}

TEST(PcrunHelp, VersionEndsWithZero) {
    int code = -1;
    const std::string version = output_of({pctest::bin_dir() + "/pcrun", "--version"}, &code);
    EXPECT_EQ(code, 0);
    // The whole output is compared, so an extra line or a missing newline fails as well.
    EXPECT_EQ(version, std::string("pcrun (pcrevival) ") + PC_VERSION + "\n");
}

}  // namespace
