// pcrun's command line.
#include "host/pcrun_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/output_file.h"
#include "host/pcrun_help.h"
#include "pc/model/quoted_text.h"
#include "host/screenshot.h"

namespace host {

using pc::quoted_text;

// Turns the arguments into a RunOptions, reading options from left to right up to the program's
// name and keeping the rest as its command. A bad value found in a helper is thrown as Refused;
// read_run_options catches it and hands back a result and a text, so it neither prints nor exits.
// parse_run_options acts on that result: it prints help or version, or ends pcrun through fail.
// Failures later in the start of a run also go through fail, which does not return.
void fail(const std::string& text) {
    std::fprintf(stderr, "pcrun: %s\n", text.c_str());
    std::exit(kCannotStart);
}

namespace {

// A refused command line, thrown from deep in the reading up to read_run_options.
struct Refused {
    // The whole message for the user, without the "pcrun: " that fail puts before it.
    std::string text;
};

// Call it only from code that runs inside the try of read_run_options, the one place that catches
// Refused.
[[noreturn]] void refuse(const std::string& text) { throw Refused{text}; }

// Printed first by --help, and also appended to refusals about the shape of the command line, such
// as an unknown option. The 60 seconds are chosen in main, when the timeout is still negative and
// no display is shown.
const char kUsage[] =
    "usage: pcrun [options] -- PROGRAM [ARGS...]\n"
    "  --display auto|window|terminal|none    front end (default auto)\n"
    "  --keys SCRIPT, --keys-file FILE         key script (a file: regular, at most 1 MiB)\n"
    "  --shot FILE                             screenshot (.json .pgm .png) when the program ends\n"
    "  --transcript FILE                       every byte the program writes to the console\n"
    "  --cpu 8086|80186|80286|80386|80386-v86  the processor the probe finds (default 80386-v86)\n"
    "  --keyboard enhanced|standard            keyboard type (default enhanced)\n"
    "  --timeout SECONDS                       end the program after this long (> 0)\n"
    "                                          (default none; 60 with --display none)\n"
    "  --record FILE.gif                       every picture shown, as one animated GIF\n";

// A key script is typed by hand or written by a test: a regular file of at most this size.
constexpr off_t kMaxKeyScriptBytes = 1 << 20;

// Reads a key script file, or gives the reason it is refused. Only a regular file is opened
// (a FIFO or a device could block or never end), and never more than the limit is read, even
// from a file that grows meanwhile.
bool read_key_script_file(const std::string& path, std::string& out, std::string& error) {
    struct stat st{};
    // stat follows links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return false;
    }
    // An early answer only: the size can change before the read, so the bytes read are counted
    // again below.
    if (st.st_size > kMaxKeyScriptBytes) {
        error = "larger than 1 MiB";
        return false;
    }
    // The name may lead to something else by now, so the type is checked again on the descriptor.
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the name meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The reason is taken from errno before close can change it.
        error = fd < 0 ? std::strerror(errno) : "not a regular file";
        if (fd >= 0) close(fd);
        return false;
    }
    // One byte more than the limit shows a file that is too large: 1048576 bytes pass, while a
    // 1048577th fills the buffer and is refused below.
    out.assign(static_cast<size_t>(kMaxKeyScriptBytes) + 1, '\0');
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A failed read and the end of the file both leave the loop; only the failure sets a
        // reason. The test after close therefore needs `error` to be empty on entry.
        if (n < 0) error = std::strerror(errno);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (!error.empty()) return false;
    if (got > static_cast<size_t>(kMaxKeyScriptBytes)) {
        error = "larger than 1 MiB";
        return false;
    }
    out.resize(got);
    return true;
}

// Seconds as a plain positive decimal number ("2", "0.5", "10."), at most 10 000 000.
bool parse_seconds(const std::string& text, double& seconds) {
    // Checking each character first refuses forms strtod would take, such as "1e3", "0x10", "inf"
    // or "-1". The counts refuse "." and "1.2.3".
    size_t digits = 0, points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    if (digits == 0 || points > 1) return false;
    seconds = std::strtod(text.c_str(), nullptr);
    // "0.0" passes the counts and is refused here. The upper bound also keeps drive's nanoseconds
    // in range: 1e7 seconds are 1e16, far below the 64-bit limit.
    return seconds > 0 && seconds <= 1e7;
}

// `where` leads the message: empty for --keys, the file's name for --keys-file.
void add_script(RunOptions& o, const std::string& text, const std::string& where) {
    std::string error;
    if (!parse_key_script(text, o.steps, error)) refuse(where + error);
}

// Each value is checked as it is met, so the leftmost bad option is the one reported.
void set_option(RunOptions& o, const std::string& name, const std::string& value) {
    if (name == "--display") {
        if (value != "auto" && value != "window" && value != "terminal" && value != "none") {
            refuse("--display takes auto, window, terminal or none, not \"" + quoted_text(value) + "\"");
        }
        o.display = value;
    } else if (name == "--keys") {
        add_script(o, value, "");
    } else if (name == "--keys-file") {
        std::string text, error;
        if (!read_key_script_file(value, text, error)) refuse("--keys-file " + quoted_text(value) + ": " + quoted_text(error));
        add_script(o, text, quoted_text(value) + ": ");
    } else if (name == "--shot") {
        if (!is_screenshot_name(value)) refuse("--shot " + quoted_text(value) + ": the file must end in .json, .pgm or .png");
        o.shot = value;
    } else if (name == "--record") {
        // The size test refuses a bare ".gif" and keeps the subtraction from wrapping. Case
        // counts: "a.GIF" is refused.
        if (value.size() <= 4 || value.compare(value.size() - 4, 4, ".gif") != 0) {
            refuse("--record " + quoted_text(value) + ": the file must end in .gif");
        }
        o.record = value;
    } else if (name == "--transcript") {
        // Not tested here: open_transcript opens it before the program starts and fails there.
        o.transcript = value;
    } else if (name == "--cpu") {
        if (value == "8086") o.cpu = pc::CpuModel::i8086;
        else if (value == "80186") o.cpu = pc::CpuModel::i80186;
        else if (value == "80286") o.cpu = pc::CpuModel::i80286;
        else if (value == "80386") o.cpu = pc::CpuModel::i80386;
        else if (value == "80386-v86") o.cpu = pc::CpuModel::i80386_v86;
        else refuse("--cpu takes 8086, 80186, 80286, 80386 or 80386-v86, not \"" + quoted_text(value) + "\"");
    } else if (name == "--keyboard") {
        if (value == "enhanced") o.enhanced_keyboard = true;
        else if (value == "standard") o.enhanced_keyboard = false;
        else refuse("--keyboard takes enhanced or standard, not \"" + quoted_text(value) + "\"");
    } else if (name == "--timeout") {
        if (!parse_seconds(value, o.timeout)) {
            refuse("--timeout takes a positive decimal number of seconds, at most 10000000, not \"" +
                   quoted_text(value) + "\"");
        }
    } else {
        refuse("unknown option " + quoted_text(name) + "\n" + kUsage);
    }
}

// Whether `path` can be written at the end of the run without blocking: a new file is made
// in its folder and renamed onto it, replacing a regular file or a link there. Gives the
// reason when not.
bool can_write_later(const std::string& path, std::string& error) {
    if (!can_replace(path, error)) return false;
    const size_t slash = path.rfind('/');
    // "a.png" gives ".", "/a.png" gives "/", "out/a.png" gives "out". Without the middle case the
    // root folder would become an empty name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "no folder " + folder;
        return false;
    }
    // Making a file in a folder and renaming it there needs both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "the folder " + folder + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace

OptionsRead read_run_options(int argc, char** argv, RunOptions& o, std::string& error) {
    o = RunOptions{};
    try {
        // Shared by both loops: the first stops at the program's word, and the second copies from
        // there.
        int i = 1;
        for (; i < argc; ++i) {
            std::string arg = argv[i];
            if (arg == "--") {
                ++i;
                break;
            }
            // Acts at once, so later arguments go unread, but a bad option before it is refused
            // first.
            if (arg == "--help" || arg == "-h") return OptionsRead::help;
            if (arg == "--version") return OptionsRead::version;
            // A short option is none of pcrun's: refused, where it was taken for the program
            // ("cannot find the program -v"). A program whose name begins with "-" follows "--".
            if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') refuse("unknown option " + quoted_text(arg) + "\n" + kUsage);
            // A lone "-" or an empty word also ends the options; the empty one is then refused as
            // no program.
            if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;  // the program
            // Only the first "=" splits: "--keys=a=b" gives the value "a=b".
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                set_option(o, arg.substr(0, eq), arg.substr(eq + 1));
                continue;
            }
            if (i + 1 >= argc) refuse(quoted_text(arg) + " needs a value\n" + kUsage);
            // The next word is the value whatever it looks like, even "--".
            set_option(o, arg, argv[++i]);
        }
        for (; i < argc; ++i) o.command.emplace_back(argv[i]);
        if (o.command.empty() || o.command[0].empty()) refuse(std::string("no program to run\n") + kUsage);
        std::string why;
        // Tested before the run because the picture is written at its end; after the loop, so that
        // only the last --shot counts.
        if (!o.shot.empty() && !can_write_later(o.shot, why)) {
            refuse("--shot " + quoted_text(o.shot) + " cannot be written: " + quoted_text(why));
        }
    } catch (const Refused& r) {
        error = r.text;
        return OptionsRead::refused;
    }
    return OptionsRead::run;
}

RunOptions parse_run_options(int argc, char** argv) {
    RunOptions o;
    std::string error;
    switch (read_run_options(argc, argv, o, error)) {
        case OptionsRead::help:
            std::fputs(kUsage, stdout);
            std::fputs(kPcrunHelp, stdout);
            std::exit(0);
        case OptionsRead::version:
            std::fputs(kPcrunVersion, stdout);
            std::exit(0);
        case OptionsRead::refused:
            fail(error);
        case OptionsRead::run:
            break;
    }
    return o;
}

}  // namespace host
