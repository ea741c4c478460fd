// pcrun's command line.
#include "host/pcrun_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/screenshot.h"

namespace host {

void fail(const std::string& text) {
    std::fprintf(stderr, "pcrun: %s\n", text.c_str());
    std::exit(kCannotStart);
}

namespace {

const char kUsage[] =
    "usage: pcrun [options] -- PROGRAM [ARGS...]\n"
    "  --display auto|window|terminal|none    front end (default auto)\n"
    "  --keys SCRIPT, --keys-file FILE         key script\n"
    "  --shot FILE                             screenshot (.json .pgm .png) when the program ends\n"
    "  --transcript FILE                       every byte the program writes to the console\n"
    "  --cpu 8086|80186|80286|80386|80386-v86  the processor the probe finds (default 80386-v86)\n"
    "  --keyboard enhanced|standard            keyboard type (default enhanced)\n"
    "  --timeout SECONDS                       end the program after this long\n"
    "                                          (default none; 60 with --display none)\n"
    "  --record FILE.gif                       every picture shown, as one animated GIF\n";




bool read_whole_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

void add_script(RunOptions& o, const std::string& text, const std::string& where) {
    std::string error;
    if (!parse_key_script(text, o.steps, error)) fail(where + error);
}

void set_option(RunOptions& o, const std::string& name, const std::string& value) {
    if (name == "--display") {
        if (value != "auto" && value != "window" && value != "terminal" && value != "none") {
            fail("--display takes auto, window, terminal or none, not \"" + value + "\"");
        }
        o.display = value;
    } else if (name == "--keys") {
        add_script(o, value, "");
    } else if (name == "--keys-file") {
        std::string text;
        if (!read_whole_file(value, text)) fail("cannot read the key script " + value + ": " + std::strerror(errno));
        add_script(o, text, value + ": ");
    } else if (name == "--shot") {
        if (!is_screenshot_name(value)) fail("--shot " + value + ": the file must end in .json, .pgm or .png");
        o.shot = value;
    } else if (name == "--record") {
        if (value.size() <= 4 || value.compare(value.size() - 4, 4, ".gif") != 0) {
            fail("--record " + value + ": the file must end in .gif");
        }
        o.record = value;
    } else if (name == "--transcript") {
        o.transcript = value;
    } else if (name == "--cpu") {
        if (value == "8086") o.cpu = pc::CpuModel::i8086;
        else if (value == "80186") o.cpu = pc::CpuModel::i80186;
        else if (value == "80286") o.cpu = pc::CpuModel::i80286;
        else if (value == "80386") o.cpu = pc::CpuModel::i80386;
        else if (value == "80386-v86") o.cpu = pc::CpuModel::i80386_v86;
        else fail("--cpu takes 8086, 80186, 80286, 80386 or 80386-v86, not \"" + value + "\"");
    } else if (name == "--keyboard") {
        if (value == "enhanced") o.enhanced_keyboard = true;
        else if (value == "standard") o.enhanced_keyboard = false;
        else fail("--keyboard takes enhanced or standard, not \"" + value + "\"");
    } else if (name == "--timeout") {
        char* end = nullptr;
        errno = 0;
        const double t = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || errno != 0 || !(t >= 0) || t > 1e7) {
            fail("--timeout takes a number of seconds, not \"" + value + "\"");
        }
        o.timeout = t;
    } else {
        fail("unknown option " + name + "\n" + kUsage);
    }
}

}  // namespace

RunOptions parse_run_options(int argc, char** argv) {
    RunOptions o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;  // the program
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            set_option(o, arg.substr(0, eq), arg.substr(eq + 1));
            continue;
        }
        if (i + 1 >= argc) fail(arg + " needs a value\n" + kUsage);
        set_option(o, arg, argv[++i]);
    }
    for (; i < argc; ++i) o.command.emplace_back(argv[i]);
    if (o.command.empty()) fail(std::string("no program to run\n") + kUsage);
    return o;
}

}  // namespace host
