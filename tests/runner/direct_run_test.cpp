// The four programs run directly, as a user, cron or `ssh host command` starts them, without
// pcrun: where no key can ever come they end at once with 124 and say why in one line; and
// what they and pcrun say on standard error about outside text (names, values) is quoted.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

using Ended = pctest::ChildOutcome;

// Runs PROGRAM ARGS (a program of the build, or a path) in a fresh folder holding the sample
// files, standard input /dev/null, without any graphical display and without a locale, with
// `env` set.
Ended run_program(const std::vector<std::string>& command, const std::vector<std::string>& env,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const std::string dir = pctest::make_temp_dir();
    for (const char* f : {"torus.asc", "text01.tp"}) {
        symlink((pctest::bin_dir() + "/" + f).c_str(), (dir + "/" + f).c_str());
    }
    std::vector<std::string> argv = command;
    if (argv[0].find('/') == std::string::npos) argv[0] = pctest::bin_dir() + "/" + argv[0];
    return pctest::run_child({.argv = argv,
                              .workdir = dir,
                              .stdout_path = dir + "/out",
                              .stderr_path = dir + "/err",
                              .env = env,
                              .unset = {"DISPLAY", "WAYLAND_DISPLAY", "LANG", "LC_ALL", "LC_CTYPE"},
                              .own_group = true},
                             limit);
}

std::string last_line(const std::string& text) {
    const size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Every program, also meshview, which only tests for a key while it turns, and tutormenu's
// lektor: without a display (asked for, or none to be had) no key can come.
TEST(NoKeyCanCome, EveryProgramEndsAtOnceWith124AndItsReason) {
    const std::vector<std::vector<std::string>> commands = {
        {"kalderon"}, {"meshview", "torus.asc"}, {"lektor", "text01.tp"}, {"tutormenu"}};
    for (const auto& command : commands) {
        for (const char* display : {"PC_DISPLAY=none", "PC_DISPLAY=auto"}) {
            SCOPED_TRACE(command[0] + " with " + display);
            const Ended e = run_program(command, {display});
            EXPECT_EQ(e.exit_code, 124) << e.err;
            EXPECT_EQ(last_line(e.err),
                      command[0] + ": waits for a key, but no display is shown and no key script runs; ending");
        }
    }
}

// A file name, a variable's value or a program name can hold escape sequences that would
// set the terminal's title or clipboard: every message shows them as \xNN, so standard error
// holds no control byte but the line ends.
TEST(Messages, OutsideTextIsQuoted) {
    const std::string kTitle = "\x1b]0;owned\x07";  // sets a terminal's title
    const std::string kClipboard = "\x1b]52;c;b3duZWQ=\x07";
    // tutormenu in a folder of that name, with no lektor beside it.
    const std::string menu_dir = pctest::make_temp_dir() + "/menu" + kTitle;
    std::filesystem::create_directory(menu_dir);
    std::filesystem::copy_file(pctest::bin_dir() + "/tutormenu", menu_dir + "/tutormenu");
    std::filesystem::copy_file(pctest::bin_dir() + "/text01.tp", menu_dir + "/text01.tp");
    struct Row {
        const char* what;
        std::vector<std::string> command;
        std::vector<std::string> env;
        std::string says;  // a part of standard error
    };
    const Row rows[] = {
        {"lektor's file", {"lektor", "a" + kTitle + ".txt"}, {"PC_DISPLAY=none"}, "file not found: a\\x1B]0;owned\\x07.txt"},
        {"meshview's file", {"meshview", kClipboard}, {"PC_DISPLAY=none"}, "file not found: \\x1B]52;c;b3duZWQ=\\x07"},
        {"pcrun's program", {"pcrun", "--", "x" + kTitle}, {}, "cannot find the program x\\x1B]0;owned\\x07"},
        {"pcrun's shot folder", {"pcrun", "--shot", "no" + kTitle + "/x.png", "--", "lektor"}, {}, "no\\x1B]0;owned\\x07"},
        {"PC_DISPLAY", {"lektor", "text01.tp"}, {"PC_DISPLAY=" + kTitle}, "unknown display \"\\x1B]0;owned\\x07\""},
        {"PC_MACHINE_FD", {"lektor", "text01.tp"}, {"PC_DISPLAY=none", "PC_MACHINE_FD=" + kClipboard}, "PC_MACHINE_FD=\\x1B]52"},
        {"PC_TRANSCRIPT_FD", {"lektor", "nothere"}, {"PC_DISPLAY=none", "PC_TRANSCRIPT_FD=" + kTitle}, "PC_TRANSCRIPT_FD=\\x1B]0"},
        {"tutormenu's folder", {pctest::bin_dir() + "/pcrun", "--keys", "Enter Esc", "--", menu_dir + "/tutormenu"}, {},
         "cannot start lektor.exe: looked for "},
        {"a Polish name stays readable", {"lektor", "żółw.txt"}, {"PC_DISPLAY=none"}, "file not found: żółw.txt\n"},
        {"a lone C1 control and a broken UTF-8 byte", {"lektor", "\xc2\x9b" "31m\x9b" "31m"}, {"PC_DISPLAY=none"},
         "\\xC2\\x9B31m\\x9B31m"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Ended e = run_program(r.command, r.env);
        EXPECT_NE(e.exit_code, -1);
        EXPECT_NE(e.err.find(r.says), std::string::npos) << e.err;
        for (const char c : e.err) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && b != '\n') || b == 0x7F) {
                ADD_FAILURE() << "control byte " << static_cast<int>(b) << " in: " << e.err;
                break;
            }
        }
    }
}

// The last text screen printed at the end is in the user's locale, as the terminal shows the
// screen: UTF-8, also where no locale is set; ASCII under LC_ALL=C (box lines and the Polish
// letters by their ASCII stand-ins), also for a locale that is not installed.
TEST(TheLastScreen, FollowsTheLocale) {
    const std::string bytes = "\x9C\xC4\xB3\xA2\xDA\x1Ax";  // Ł ─ │ ó ┌ → x in the code page
    const std::string utf8 = "\u0141\u2500\u2502\u00f3\u250c\u2192x\n";
    const struct {
        std::vector<std::string> env;
        std::string printed;
    } rows[] = {
        {{"LANG=C.UTF-8"}, utf8},
        {{}, utf8},
        {{"LC_ALL=C"}, "L-|o+>x\n"},
        {{"LANG=C.UTF-8", "LC_ALL=C"}, "L-|o+>x\n"},
        {{"LANG=xx_YY.UTF-8"}, "L-|o+>x\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.env.empty() ? "no locale" : r.env.back());
        const Ended e = run_program({"pcrun", "--display", "none", "--", "pctestprog", "write:" + bytes}, r.env);
        EXPECT_EQ(e.exit_code, 0) << e.err;
        EXPECT_EQ(e.out, r.printed);
    }
}

// --help or --version alone: a short usage or the version on standard output, exit code 0,
// before any machine (nothing shown, nothing on standard error). Any other command line
// reaches the program as it is: lektor and meshview then look for a file of that name.
TEST(HelpAndVersion, EveryProgramAnswersAloneAndPassesEverythingElseOn) {
    ASSERT_EQ(pctest::programs().size(), 4u) << "the build's list of programs";
    for (const std::string& name : pctest::programs()) {
        SCOPED_TRACE(name);
        const Ended help = run_program({name, "--help"}, {"PC_DISPLAY=terminal"});
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(help.out.rfind("Usage: " + name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("Keys:"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("man " + name + "\n"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
        const Ended version = run_program({name, "--version"}, {"PC_DISPLAY=terminal"});
        EXPECT_EQ(version.exit_code, 0);
        EXPECT_EQ(version.out, name + " (pcrevival) " PC_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
    const struct {
        std::vector<std::string> command;
        int exit_code;
        std::string says;
    } others[] = {
        {{"lektor", "--help", "x"}, 2, "file not found: --help"},
        {{"lektor", "--Help"}, 2, "file not found: --Help"},
        {{"meshview", "--version", "x"}, 2, "file not found: --version"},
        {{"kalderon", "--help", "1"}, 124, "waits for a key"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.command[0] + " " + o.command[1]);
        const Ended e = run_program(o.command, {"PC_DISPLAY=none"});
        EXPECT_EQ(e.exit_code, o.exit_code) << e.err;
        EXPECT_NE(e.err.find(o.says), std::string::npos) << e.err;
    }
}

}  // namespace
