// pcrun end to end with the platform's test program: key scripts, screenshots, the
// transcript, the processor and keyboard options, exit codes, and a child on one machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

using pctest::read_file;
using pctest::RunResult;
using pctest::run_pcrun;

const char kProgram[] = "pctestprog";

// A folder holding the test program, so that it can start itself as "pctestprog.exe".
std::string dir_with_program() {
    // The link has the plain name without .exe; the search tries both names, as
    // BareNameIsLookedForBesideTheProgramOnly shows. Tests that use "exec:" run in this folder.
    const std::string dir = pctest::make_temp_dir();
    const std::string target = pctest::bin_dir() + "/" + kProgram;
    EXPECT_EQ(symlink(target.c_str(), (dir + "/" + kProgram).c_str()), 0);
    return dir;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The process is gone (or a zombie waiting to be reaped by init).
bool process_gone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        const char state = pctest::process_state(pid);
        if (state == '\0' || state == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The first wait gets x (120). The second takes the shot, then gets Up, which the program reads as
// 0 and scan code 72. The seventh poll finds z (122), hence P7.
TEST(Pcrun, ScriptDeliversKeysAtWaitsAndPollsAndTakesShotsBetween) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run_pcrun({"--keys", "x shot:mid.json Up poll:7 z", "--shot", "end.json"},
                                  kProgram, {"write:Hi", "key", "key", "poll"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "Hi[120][0][72]P7[122]");

    const pctest::Shot mid = pctest::read_shot(dir + "/mid.json");
    EXPECT_TRUE(mid.text);
    EXPECT_EQ(mid.mode, 3);
    EXPECT_EQ(mid.row_utf8(1).substr(0, 8), "Hi[120] ");
    // Columns count from 1: "Hi[120]" fills seven, so the cursor stands in the eighth. This also
    // shows that the shot came before Up was delivered.
    EXPECT_EQ(mid.cursor_col, 8);
    EXPECT_EQ(mid.cursor_row, 1);

    const pctest::Shot end = pctest::read_shot(dir + "/end.json");
    EXPECT_EQ(end.row_utf8(1).substr(0, 22), "Hi[120][0][72]P7[122] ");
    EXPECT_EQ(end.attr(1, 1), 0x07);
    // The last text screen is printed to standard output.
    EXPECT_EQ(r.stdout_text, "Hi[120][0][72]P7[122]\n");
}

// Neither count is ever reached: a program that waits for a key gets the next one at once,
// whatever its poll or frame count still lacks. Without this rule a counted key could leave a
// waiting program stuck.
TEST(Pcrun, CountedKeysComeEarlierWhenTheProgramWaitsFirst) {
    const RunResult r = run_pcrun({"--keys", "poll:100000 a frame:100000 b"}, kProgram, {"key", "key"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "[97][98]");
}

// k (107) is held back until the third retrace start, which the program reports as F3.
TEST(Pcrun, FrameCountsRetraceStarts) {
    const RunResult r = run_pcrun({"--keys", "frame:3 k"}, kProgram, {"frame"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "F3[107]");
}

// All three shots hang on the same wait, ahead of k, so they show the same screen. The mode number
// is hexadecimal: mode:12 is 0x12, which the JSON writes as 18.
TEST(Pcrun, GraphicsShotsInAllThreeFormats) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run_pcrun({"--keys", "shot:a.pgm shot:a.png shot:a.json k"}, kProgram,
                                  {"mode:12", "pixel:10,5,4", "pixel:639,479,15", "key"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;

    const pctest::Pixels p = pctest::read_pgm(dir + "/a.pgm");
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    // The gray values are the colour numbers themselves, not brightnesses. The pixel next to the
    // first one must stay 0, which would catch a picture shifted or smeared sideways.
    EXPECT_EQ(p.at(10, 5), 4);
    EXPECT_EQ(p.at(639, 479), 15);
    EXPECT_EQ(p.at(11, 5), 0);

    const std::string png = read_file(dir + "/a.png");
    // 24 bytes are the signature (8), the length and type of the first chunk (4 each), and its
    // width and height (4 each). The assertion keeps the reads below inside the string.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Each byte goes through uint8_t first, since a negative char would be sign-extended and spoil
    // the higher bytes.
    const auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);  // IHDR width and height
    EXPECT_EQ(be32(20), 480u);

    const pctest::Shot s = pctest::read_shot(dir + "/a.json");
    EXPECT_EQ(s.mode, 0x12);
    EXPECT_FALSE(s.text);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.colors, 16);
    EXPECT_TRUE(s.rows.empty());
    const std::string json = read_file(dir + "/a.json");
    // rfind with position 0 can match only at the very start, so this checks the order and spacing
    // of the first fields, which reading the values alone would not.
    EXPECT_EQ(json.rfind("{\"mode\": 18, \"ax\": 18, \"bx\": 0, \"text\": false, \"width\": 640, \"height\": 480, \"colors\": 16, ", 0), 0u)
        << json;
}

TEST(Pcrun, TextModePngIsTheWindowPicture) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run_pcrun({"--shot", "t.png"}, kProgram, {"write:x"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string png = read_file(dir + "/t.png");
    ASSERT_GT(png.size(), 24u);
    // The low two bytes of the big-endian width and, below, of the height: 2 * 256 + 128 = 640 and
    // 1 * 256 + 144 = 400.
    EXPECT_EQ(static_cast<uint8_t>(png[18]) * 256 + static_cast<uint8_t>(png[19]), 640);
    EXPECT_EQ(static_cast<uint8_t>(png[22]) * 256 + static_cast<uint8_t>(png[23]), 400);
}

TEST(Pcrun, ProcessorAndKeyboardOptionsReachTheProgram) {
    const struct {
        const char* cpu;
        const char* found;
    } cpus[] = {{"8086", "cpu:8086"}, {"80186", "cpu:186"}, {"80286", "cpu:286"},
                {"80386", "cpu:386"}, {"80386-v86", "cpu:386v86"}};
    for (const auto& c : cpus) {
        const RunResult r = run_pcrun({"--cpu", c.cpu}, kProgram, {"cpu"});
        EXPECT_EQ(r.exit_code, 0) << c.cpu << ": " << r.stderr_text;
        EXPECT_EQ(r.transcript, c.found) << c.cpu;
    }
    // Without options the program finds a 386 in virtual 8086 mode and an enhanced keyboard; this
    // pins the defaults.
    EXPECT_EQ(run_pcrun({}, kProgram, {"cpu", "kbd"}).transcript, "cpu:386v86kbd:enhanced");
    EXPECT_EQ(run_pcrun({"--keyboard", "standard"}, kProgram, {"kbd"}).transcript, "kbd:standard");
}

// 0 and 255 are the ends of the range an exit status can hold.
TEST(Pcrun, ExitCodeOfTheProgramPassesThrough) {
    EXPECT_EQ(run_pcrun({}, kProgram, {"write:a", "exit:7"}).exit_code, 7);
    EXPECT_EQ(run_pcrun({}, kProgram, {"exit:0"}).exit_code, 0);
    EXPECT_EQ(run_pcrun({}, kProgram, {"exit:255"}).exit_code, 255);
}

// The one key answers the first wait; the second finds the script empty and ends the program
// there, so "never" isn't written. The final shot must still be taken and show what the program
// had done.
TEST(Pcrun, ScriptRunningOutEndsTheProgramWith124AfterTheShot) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run_pcrun({"--keys", "a", "--shot", "end.json"}, kProgram, {"key", "key", "write:never"}, dir);
    EXPECT_EQ(r.exit_code, 124);
    EXPECT_TRUE(contains(r.stderr_text, "key script ran out")) << r.stderr_text;
    EXPECT_EQ(r.transcript, "[97]");
    EXPECT_EQ(pctest::read_shot(dir + "/end.json").row_utf8(1).substr(0, 5), "[97] ");
    // No script at all: the first wait ends it.
    EXPECT_EQ(run_pcrun({}, kProgram, {"key"}).exit_code, 124);
}

// The program starts a child that writes its process id to child.pid and then spins, so ending
// only the direct child of pcrun would leave one running. Commas separate the child's own
// arguments.
TEST(Pcrun, TimeoutEndsTheWholeProcessGroup) {
    const std::string dir = dir_with_program();
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run_pcrun({"--timeout", "1"}, kProgram, {"exec:pidfile:child.pid,spin"}, dir);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 124);
    // A script that runs out ends with 124 too; only the message tells the two apart.
    EXPECT_TRUE(contains(r.stderr_text, "timeout")) << r.stderr_text;
    // A wide bound that catches a hang without failing on a slow machine; the exact time is not
    // the point.
    EXPECT_LT(seconds, 30.0);
    // The id can be read safely only now: pcrun has ended, and the file was written in its working
    // folder.
    const pid_t child = static_cast<pid_t>(std::stol(read_file(dir + "/child.pid")));
    EXPECT_TRUE(process_gone(child));
}

// A program killed while it holds the machine's lock blocks nobody: pcrun reports the kill at
// once, and a parent waiting for such a child goes on and ends as usual.
TEST(Pcrun, ProgramKilledHoldingTheLockBlocksNobody) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult alone = run_pcrun({"--timeout", "30"}, kProgram, {"write:a", "die-locked"});
    // 128 + 9 = 137, the shell's way to report a death by SIGKILL; the parent below sees the same
    // number as its child's code.
    EXPECT_EQ(alone.exit_code, 128 + SIGKILL) << alone.stderr_text;
    EXPECT_EQ(alone.transcript, "a");

    const std::string dir = dir_with_program();
    const RunResult parent = run_pcrun({"--timeout", "30", "--keys", "x"}, kProgram,
                                       {"exec:write:c,die-locked", "write:back", "key"}, dir);
    EXPECT_EQ(parent.exit_code, 0) << parent.stderr_text;
    // c is the child's output, rc=137 is what the parent reports of it, and back and x (120) show
    // that the parent can still write and wait for keys after the lock was left held.
    EXPECT_EQ(parent.transcript, "crc=137back[120]");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both runs together must stay below the 30 s time-out of either, so the test can't pass
    // because a time-out cleared up a block.
    EXPECT_LT(seconds, 20.0);
}

// Here the holder of the lock stays alive, so its death can't free it: pcrun must end the run
// without first getting the lock, even with a final shot asked for.
TEST(Pcrun, TimeoutHoldsWhenTheProgramNeverLetsGoOfTheLock) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run_pcrun({"--timeout", "1", "--shot", "end.json"}, kProgram, {"write:x", "spin-locked"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 124);
    EXPECT_TRUE(contains(r.stderr_text, "timeout")) << r.stderr_text;
    EXPECT_EQ(r.transcript, "x");
    EXPECT_LT(seconds, 20.0);
}

TEST(Pcrun, CannotStartGives125WithoutRunning) {
    const std::string dir = pctest::make_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder.json").c_str(), 0755), 0);
    pctest::write_file(dir + "/big", std::string((1 << 20) + 1, ' '));
    const struct {
        std::vector<std::string> options;
        std::string program;
        const char* said;
    } cases[] = {
        {{"--keys", "x Bogus"}, kProgram, "Bogus"},
        {{"--keys", "poll:2"}, kProgram, "poll:2"},
        {{"--shot", "a.bmp"}, kProgram, "a.bmp"},
        {{"--cpu", "68000"}, kProgram, "68000"},
        {{"--display", "tv"}, kProgram, "tv"},
        {{"--timeout", "soon"}, kProgram, "soon"},
        {{"--timeout", "0"}, kProgram, "\"0\""},
        {{"--timeout", "-1"}, kProgram, "-1"},
        {{"--timeout", "0x10"}, kProgram, "0x10"},
        {{"--timeout", "1e3"}, kProgram, "1e3"},
        {{"--timeout", "inf"}, kProgram, "inf"},
        {{"--timeout", "."}, kProgram, "\".\""},
        {{"--keys-file", dir + "/missing"}, kProgram, "missing"},
        {{"--keys-file", dir}, kProgram, "a folder, not a file"},
        {{"--keys-file", "/dev/zero"}, kProgram, "/dev/zero: not a regular file"},
        {{"--keys-file", dir + "/fifo"}, kProgram, "fifo: not a regular file"},
        {{"--keys-file", dir + "/big"}, kProgram, "big: larger than 1 MiB"},
        {{"--shot", dir + "/nofolder/end.json"}, kProgram, "no folder"},
        {{"--shot", dir + "/folder.json"}, kProgram, "folder.json cannot be written: a folder"},
        {{"--shot", dir + "/fifo.json"}, kProgram, "fifo.json cannot be written: not a regular"},

        {{"--frobnicate", "1"}, kProgram, "--frobnicate"},
        {{"-v"}, kProgram, "unknown option -v"},
        {{}, dir + "/no-such-program", "no-such-program"},
        {{}, dir, "a folder, not a program"},
        {{"--timeout", "10000001"}, kProgram, "at most 10000000"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_pcrun(c.options, c.program, {"write:ran"}, dir);
        EXPECT_EQ(r.exit_code, 125) << c.said;
        EXPECT_TRUE(contains(r.stderr_text, c.said)) << r.stderr_text;
        EXPECT_EQ(r.transcript, "") << c.said;
    }
    // An empty program name (an unset variable in a script) is no program, not pcrun's folder.
    const pctest::ChildOutcome empty = pctest::run_child({.argv = {pctest::bin_dir() + "/pcrun", "--", ""}});
    EXPECT_EQ(empty.exit_code, 125);
    EXPECT_EQ(empty.err.rfind("pcrun: no program to run\n", 0), 0u) << empty.err;
    // A transcript that cannot be opened, or a FIFO nobody reads, is refused at once.
    for (const std::string& transcript : {dir + "/nofolder/t", dir + "/fifo"}) {
        const RunResult r = run_pcrun({"--transcript", transcript}, kProgram, {"write:ran"}, dir, false);
        EXPECT_EQ(r.exit_code, 125) << transcript;
        EXPECT_TRUE(contains(r.stderr_text, "cannot write the transcript " + transcript)) << r.stderr_text;
        EXPECT_FALSE(contains(r.stdout_text, "ran")) << transcript;
    }
}

// A screenshot or transcript that cannot be written when it is taken is pcrun's failure too:
// 125 and the reason, after the program has run.
TEST(Pcrun, WriteThatFailsDuringTheRunGives125) {
    const std::string dir = pctest::make_temp_dir();
    // The text mode is known only once the program runs, so this can't be refused beforehand as
    // a.bmp is. The program's own 3 gives way to 125, while its transcript shows that it ran to
    // its end.
    const RunResult text_pgm = run_pcrun({"--shot", "end.pgm"}, kProgram, {"write:ran", "exit:3"}, dir);
    EXPECT_EQ(text_pgm.exit_code, 125);
    EXPECT_TRUE(contains(text_pgm.stderr_text, "end.pgm: a .pgm screenshot needs a graphics mode"))
        << text_pgm.stderr_text;
    EXPECT_EQ(text_pgm.transcript, "ran");
    // The folder of a script's shot is not checked before the start, unlike that of --shot. The
    // failed shot doesn't stop the script: a (97) still arrives, and 125 comes only when the
    // program has ended.
    const RunResult script_shot = run_pcrun({"--keys", "shot:nofolder/mid.json a"}, kProgram, {"key"}, dir);
    EXPECT_EQ(script_shot.exit_code, 125);
    EXPECT_TRUE(contains(script_shot.stderr_text, "nofolder/mid.json")) << script_shot.stderr_text;
    EXPECT_EQ(script_shot.transcript, "[97]");
    // A FIFO as a script's shot is refused at once instead of waiting for a reader.
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    const RunResult fifo_shot = run_pcrun({"--keys", "shot:fifo.json a"}, kProgram, {"key"}, dir);
    EXPECT_EQ(fifo_shot.exit_code, 125);
    EXPECT_TRUE(contains(fifo_shot.stderr_text, "fifo.json: not a regular file")) << fifo_shot.stderr_text;
    EXPECT_EQ(fifo_shot.transcript, "[97]");
    // /dev/full can be opened but fails every write for lack of space, so this reaches the failure
    // while writing, not the one at opening.
    const RunResult full = run_pcrun({"--transcript", "/dev/full"}, kProgram, {"write:ran"}, dir, false);
    EXPECT_EQ(full.exit_code, 125);
    EXPECT_TRUE(contains(full.stderr_text, "cannot write the transcript /dev/full")) << full.stderr_text;
}

TEST(Pcrun, KeysFileIsAScriptToo) {
    const std::string dir = pctest::make_temp_dir();
    // A line end separates tokens just as a blank does.
    pctest::write_file(dir + "/keys", "\"ab\"\nEsc\n");
    const RunResult r = run_pcrun({"--keys-file", dir + "/keys"}, kProgram, {"key", "key", "key"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "[97][98][27]");
    // Exactly 1 MiB is still taken.
    pctest::write_file(dir + "/long", std::string((1 << 20) - 8, ' ') + "\"xy\" Esc");
    const RunResult l = run_pcrun({"--keys-file", dir + "/long"}, kProgram, {"key", "key", "key"}, dir);
    EXPECT_EQ(l.exit_code, 0) << l.stderr_text;
    EXPECT_EQ(l.transcript, "[120][121][27]");
}

// The child takes q (113) at its first wait; at its second the shot is taken and then w (119)
// delivered. Its exit code 3 comes back to the parent as rc=3. The script thus runs on through the
// child as if there were one program.
TEST(ProgramExecution, ChildRunsOnTheSameMachineAndTheParentWaits) {
    const std::string dir = dir_with_program();
    const RunResult r = run_pcrun({"--keys", "q shot:child.json w", "--shot", "end.json"}, kProgram,
                                  {"write:parent", "nl", "exec:write:child,key,key,exit:3", "nl", "write:back"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    // The child's output and its keys are on the one screen, in order with the parent's.
    EXPECT_EQ(r.transcript, "parent\r\nchild[113][119]rc=3\r\nback");
    const pctest::Shot during = pctest::read_shot(dir + "/child.json");
    // Row 2 belongs to the child but lies below the parent's line, so the child went on at the
    // cursor the parent left.
    EXPECT_EQ(during.row_utf8(2).substr(0, 11), "child[113] ");
    const pctest::Shot end = pctest::read_shot(dir + "/end.json");
    EXPECT_EQ(end.row_utf8(1).substr(0, 7), "parent ");
    EXPECT_EQ(end.row_utf8(2).substr(0, 21), "child[113][119]rc=3  ");
    EXPECT_EQ(end.row_utf8(3).substr(0, 5), "back ");
}

// The two commas in a row give no empty argument, and the tab and the carriage return part words
// as a blank does, which makes five.
TEST(ProgramExecution, TailIsSplitAtBlanksAndControlCharacters) {
    const std::string dir = dir_with_program();
    const RunResult r = run_pcrun({}, kProgram, {"exec:args,a,,b\tc\rd"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "5[args][a][b][c][d]rc=0");  // "args" ends the child
}

TEST(ProgramExecution, BareNameIsLookedForBesideTheProgramOnly) {
    // A copy of the test program alone in its folder, started from a folder that holds the
    // program it asks for: not found, error 2, and a note of where it looked.
    const std::string dir = dir_with_program();
    const std::string alone = pctest::make_temp_dir();
    // The program gets a folder and a name of its own, so what lies beside it differs from what
    // lies in the working folder, where pctestprog could be found.
    std::filesystem::copy_file(pctest::bin_dir() + "/" + kProgram, alone + "/lonely");
    std::filesystem::permissions(alone + "/lonely", std::filesystem::perms::owner_all);
    const RunResult r = run_pcrun({}, alone + "/lonely", {"exec:write:x"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, "err=2");
    // The whole text is compared: it fixes the order of the search, first the name with .exe and
    // then without, and that the working folder is not among the places.
    EXPECT_EQ(r.stderr_text, "pctestprog: cannot start pctestprog.exe: looked for " + alone +
                                 "/pctestprog.exe and " + alone + "/pctestprog: no such file\n");
}

TEST(ClosedFrontEnd, EndsParentAndChildAtTheirNextWait) {
    const std::string dir = dir_with_program();
    // The child closes the front end and waits for a key: it ends there, and so does the
    // parent as soon as the child is gone; pcrun ends with 0.
    const RunResult r = run_pcrun({"--keys", "a b c"}, kProgram,
                                  {"write:p", "exec:write:c,quit,key", "write:never"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    // Keys are still left in the script, yet none is delivered after the closing. The parent
    // doesn't even write the rc= it otherwise reports after a child.
    EXPECT_EQ(r.transcript, "pc");
}

struct DirectResult {
    // Stays -1 when fork fails, which no ended process can give.
    int exit_code = -1;
    std::string out, err;
};

// Runs the test program directly (no pcrun) with PC_DISPLAY=none in `dir`.
DirectResult run_directly(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& transcript_variable = "") {
    // The child's output goes to the files out and err in `dir`, which are read back after it has
    // ended. An empty transcript_variable leaves PC_TRANSCRIPT_FD unset.
    DirectResult result;
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        const int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        // _exit rather than exit, since this is a copy of the test process: its exit handlers and
        // unwritten output must not run or appear a second time. 126 stands for a failed
        // preparation and 127, below, for a failed execv.
        if (out < 0 || err < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        close(in);
        setenv("PC_DISPLAY", "none", 1);
        // Values inherited from the environment of the test would tie the program to another
        // machine or transcript, so they go before the wanted one is set.
        unsetenv("PC_MACHINE_FD");
        unsetenv("PC_TRANSCRIPT_FD");
        if (!transcript_variable.empty()) setenv("PC_TRANSCRIPT_FD", transcript_variable.c_str(), 1);
        std::string path = pctest::bin_dir() + "/" + kProgram;
        std::vector<char*> argv = {path.data()};
        // argv holds pointers into `path` and `copy`, so both must live and stay unchanged until
        // execv. The copy is there because execv wants char*, which the const `args` can't give.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait; without the retry `status` would stay 0 and look like a
    // normal end with 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file(dir + "/out");
    result.err = read_file(dir + "/err");
    return result;
}

// A program run directly without a display and without a script ends when it waits for a
// key, instead of waiting for ever, and leaves its screen on standard output.
TEST(DirectRun, NoDisplayAndNoKeysEndsAtTheFirstWait) {
    const DirectResult r = run_directly(pctest::make_temp_dir(),
                                        {"write:hello", "nl", "write:there", "key", "write:never"});
    // The same code as under pcrun when a script runs out; here the program itself must give it.
    EXPECT_EQ(r.exit_code, 124);
    EXPECT_TRUE(contains(r.err, "waits for a key")) << r.err;
    // The screen is printed with a final line end even though the program wrote none after
    // "there".
    EXPECT_EQ(r.out, "hello\nthere\n");
}

TEST(DirectRun, ChildSharesTheMachineAndClosingEndsBoth) {
    const std::string dir = dir_with_program();
    const DirectResult shared = run_directly(dir, {"write:a", "exec:write:b", "write:c"});
    EXPECT_EQ(shared.exit_code, 0) << shared.err;
    // Without pcrun the first program owns the machine: the child's b stands between the parent's
    // a and its report rc=0.
    EXPECT_EQ(shared.out, "abrc=0c\n");
    const DirectResult closed = run_directly(dir, {"write:a", "exec:quit,key", "write:never"});
    // Closing is a normal end, so the code is 0, not the 124 of a wait without keys; the parent
    // writes neither rc= nor "never".
    EXPECT_EQ(closed.exit_code, 0) << closed.err;
    EXPECT_EQ(closed.out, "a\n");
}

// A PC_TRANSCRIPT_FD that does not name a transcript opened for the program (the program's
// own machine memory at 3, standard output, a file other than the one named) is refused with
// a line saying so under the program's name; the program runs as without one.
TEST(DirectRun, OnlyATranscriptOpenedForTheProgramIsWritten) {
    for (const std::string variable : {"3", "1", "3:1:1", "x"}) {
        const DirectResult r = run_directly(pctest::make_temp_dir(), {"write:hello", "exit:7"}, variable);
        EXPECT_EQ(r.exit_code, 7) << variable << ": " << r.err;
        EXPECT_EQ(r.out, "hello\n") << variable;
        // Under the program's name, as its other lines.
        EXPECT_TRUE(contains(r.err, "pctestprog: PC_TRANSCRIPT_FD=" + variable + " names no transcript")) << r.err;
    }
}

}  // namespace
