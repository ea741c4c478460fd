// pcrun's named outputs (--shot, --record, --transcript): written as new files and renamed
// onto their names when complete, so a planted link is replaced and its target never
// touched, two writers of one name leave a valid file, and every way pcrun is ended from
// outside still finishes the screenshot and the recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gif_file.h"
#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"
#include "tests/support/png_image.h"

namespace {

using pctest::read_file;
using pctest::run_pcrun;
using pctest::write_file;

bool is_link(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A PNG whose one IEND chunk closes the file and that decodes.
bool whole_png(const std::string& path) {
    const std::string bytes = read_file(path);
    return bytes.size() > 8 && bytes.find("IEND") == bytes.size() - 8 && pctest::read_png_file(path).has_value();
}

std::vector<std::string> pcrun_argv(const std::vector<std::string>& options, const std::vector<std::string>& command) {
    std::vector<std::string> argv = {pctest::bin_dir() + "/pcrun", "--display", "none"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

// Each output named by a link: the link is replaced by the new file; the file it pointed to,
// and the file a dangling link named, are left as they were.
TEST(OutputFiles, ALinkAtTheNameIsReplacedAndItsTargetNeverWritten) {
    const std::string dir = pctest::make_temp_dir();
    struct Case {
        const char* option;
        const char* name;
    };
    const Case cases[] = {{"--shot", "end.json"}, {"--record", "run.gif"}, {"--transcript", "text.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string target = dir + "/precious-" + c.name, name = dir + "/" + c.name;
        write_file(target, "precious");
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
        const std::string dangling = dir + "/dangling-" + c.name, absent = dir + "/absent-" + c.name;
        ASSERT_EQ(symlink(absent.c_str(), dangling.c_str()), 0);
        for (const std::string& out : {name, dangling}) {
            const auto r = run_pcrun({"--keys", "Esc", c.option, out}, "lektor", {"text01.tp"}, pctest::bin_dir(), false);
            EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
            EXPECT_FALSE(is_link(out));
            EXPECT_GT(read_file(out).size(), 8u);
        }
        EXPECT_EQ(read_file(target), "precious");
        EXPECT_FALSE(std::filesystem::exists(absent));
    }
    // Nothing else is left in the folder: no new file under another name.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
}

// A transcript named by a link to pcrun's own standard output or error (as /dev/stdout and
// /dev/stderr are) goes there as the bytes come; the link stays (replacing it would break
// /dev/stdout for the whole system when run as root).
TEST(OutputFiles, ATranscriptThroughALinkToStandardOutputGoesThere) {
    const std::string dir = pctest::make_temp_dir();
    for (const int fd : {1, 2}) {
        SCOPED_TRACE(fd);
        const std::string link = dir + "/std" + std::to_string(fd);
        ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()), 0);
        const auto r = run_pcrun({"--keys", "Esc", "--transcript", link}, "lektor", {"text01.tp"}, pctest::bin_dir(), false);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(is_link(link));
        const std::string& stream = fd == 1 ? r.stdout_text : r.stderr_text;
        EXPECT_NE(stream.find("Plik:text01.tp"), std::string::npos) << stream;
    }
    // A link to another descriptor (standard input, one not open, as /dev/stdout is with
    // standard output closed) is refused before the program starts, and stays.
    for (const int fd : {0, 9}) {
        SCOPED_TRACE(fd);
        for (const char* option : {"--transcript", "--shot"}) {
            const std::string link = dir + "/fd" + std::to_string(fd) + ".json";
            std::filesystem::remove(link);
            ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()), 0);
            const auto r = run_pcrun({"--keys", "Esc", option, link}, "lektor", {"text01.tp"}, pctest::bin_dir(), false);
            EXPECT_EQ(r.exit_code, 125) << option;
            EXPECT_NE(r.stderr_text.find("a link to a descriptor"), std::string::npos) << r.stderr_text;
            EXPECT_TRUE(is_link(link)) << option;
        }
    }
}

// Runs that write different pictures under one name at once (kalderon in ten modes): the
// file is always one whole PNG, the last one completed.
TEST(OutputFiles, OneShotNameWrittenByManyRunsAtOnceGivesAWholeFile) {
    const std::string dir = pctest::make_temp_dir();
    const std::string shot = dir + "/same.png";
    for (int round = 0; round < 8; ++round) {
        std::vector<pid_t> runs;
        for (int mode = 1; mode <= 10; ++mode) {
            const std::string keys = "F" + std::to_string(mode) + " shot:" + shot + " Esc";
            runs.push_back(pctest::start_child(
                {.argv = pcrun_argv({"--keys", keys}, {pctest::bin_dir() + "/kalderon"}), .workdir = dir}));
        }
        for (const pid_t pid : runs) EXPECT_EQ(pctest::wait_exit(pid, std::chrono::seconds(60)), 0);
        ASSERT_TRUE(whole_png(shot)) << "round " << round;
    }
}

// Ended by a signal from outside, pcrun ends the program, takes the screenshot, writes the
// recording in place of the older file, says so and ends by that signal.
TEST(OutputFiles, ASignalStillFinishesTheShotAndTheRecording) {
    const std::string dir = pctest::make_temp_dir();
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string gif = dir + "/run.gif", shot = dir + "/end.png", pidfile = dir + "/pid";
        write_file(gif, "an older recording");
        std::filesystem::remove(shot);
        std::filesystem::remove(pidfile);
        const pid_t pcrun = pctest::start_child(
            {.argv = pcrun_argv({"--record", gif, "--shot", shot},
                                {pctest::bin_dir() + "/pctestprog", "mode:12", "pixel:5,5,4", "pidfile:" + pidfile, "spin"}),
             .workdir = dir,
             .stderr_path = dir + "/stderr"});
        ASSERT_GT(pcrun, 0);
        for (int i = 0; i < 500 && !std::filesystem::exists(pidfile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(pidfile));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(kill(pcrun, sig), 0);
        EXPECT_EQ(pctest::wait_exit(pcrun, std::chrono::seconds(20)), 128 + sig);
        const std::string said = read_file(dir + "/stderr");
        EXPECT_NE(said.find("ended by signal " + std::to_string(sig)), std::string::npos) << said;
        EXPECT_NE(said.find("the recording " + gif + " was written"), std::string::npos) << said;
        EXPECT_NE(said.find("the screenshot " + shot + " was written"), std::string::npos) << said;
        const rectest::GifFile recording = rectest::read_gif(gif);
        ASSERT_TRUE(recording.ok) << recording.error;
        EXPECT_EQ(recording.width, 640);
        EXPECT_TRUE(whole_png(shot));
        const int program = std::stoi(read_file(pidfile));
        EXPECT_TRUE(kill(program, 0) != 0 && errno == ESRCH) << "the program still runs";
    }
}

// A file-size limit: the machine's memory cannot be made (a clear error and 125 at once), or
// the recording grows past it (a clear error, 125, and the older file of that name kept).
TEST(OutputFiles, AFileSizeLimitIsAClearError) {
    const std::string dir = pctest::make_temp_dir();
    const std::string gif = dir + "/run.gif";
    write_file(gif, "an older recording");
    struct Case {
        int limit_kib;
        const char* said;
    };
    for (const Case& c : {Case{100, "cannot make a machine: File too large"},
                          Case{1200, "cannot write the recording " }}) {
        SCOPED_TRACE(c.limit_kib);
        // bash counts the limit in KiB.
        std::vector<std::string> argv = {"/bin/bash", "-c", "ulimit -f " + std::to_string(c.limit_kib) + "; exec \"$@\"", "bash"};
        const auto run = pcrun_argv({"--keys", "frame:700 Esc", "--record", gif},
                                    {pctest::bin_dir() + "/meshview", pctest::bin_dir() + "/torus.asc"});
        argv.insert(argv.end(), run.begin(), run.end());
        const pid_t pid = pctest::start_child({.argv = argv, .workdir = dir, .stderr_path = dir + "/stderr"});
        EXPECT_EQ(pctest::wait_exit(pid, std::chrono::seconds(60)), 125);
        const std::string said = read_file(dir + "/stderr");
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("File too large"), std::string::npos) << said;
        EXPECT_EQ(read_file(gif), "an older recording");
    }
}

}  // namespace

namespace {

// A file replaced keeps its permission bits (a private shot stays private); a new name gets
// the usual ones.
TEST(OutputFiles, AReplacedFileKeepsItsPermissions) {
    const std::string dir = pctest::make_temp_dir();
    const mode_t mask = umask(022);
    for (const char* option : {"--shot", "--record", "--transcript"}) {
        SCOPED_TRACE(option);
        const std::string name = dir + "/kept" + (std::string(option) == "--record" ? ".gif" : ".json");
        const std::string fresh = dir + "/fresh" + (std::string(option) == "--record" ? ".gif" : ".json");
        std::filesystem::remove(name);
        write_file(name, "old");
        ASSERT_EQ(chmod(name.c_str(), 0600), 0);
        const pid_t pid = pctest::start_child(
            {.argv = pcrun_argv({option, name, "--keys", "Esc"}, {pctest::bin_dir() + "/lektor", "text01.tp"}),
             .workdir = pctest::bin_dir()});
        ASSERT_EQ(pctest::wait_exit(pid, std::chrono::seconds(20)), 0);
        const pid_t second = pctest::start_child(
            {.argv = pcrun_argv({option, fresh, "--keys", "Esc"}, {pctest::bin_dir() + "/lektor", "text01.tp"}),
             .workdir = pctest::bin_dir()});
        ASSERT_EQ(pctest::wait_exit(second, std::chrono::seconds(20)), 0);
        struct stat st{};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_NE(read_file(name), "old");
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        ASSERT_EQ(stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    umask(mask);
}

}  // namespace
