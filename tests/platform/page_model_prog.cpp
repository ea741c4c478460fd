// A program that the page's process model runs natively (page_model_test.cpp), each run a
// fresh instance. What it finds it reports, one line a write, on the descriptor named by
// PAGE_MODEL_REPORT.
//   parent   marks the screen, runs "child" with an empty argument and one holding a line
//            end, and tells what came back
//   child    tells its number, what it sees on the screen and its arguments, marks the screen
//            and ends with exit code 7
//   waiter   runs "sleeper"; tells when it runs on
//   sleeper  waits for a change of the machine that never comes
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/model/machine.h"
#include "pc/os/os.h"
#include "pc/session.h"

namespace {

void report(const std::string& line) {
    const char* fd = std::getenv("PAGE_MODEL_REPORT");
    if (fd == nullptr) return;
    const std::string text = line + "\n";
    ssize_t written = write(std::atoi(fd), text.data(), text.size());
    (void)written;
}

std::string shown(const char* argument) {
    std::string text = "[";
    for (const char* c = argument; *c != '\0'; ++c) text += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return text + "]";
}

int run(const char* role) {
    char program[] = "./page_model_prog";
    char child_role[16];
    std::snprintf(child_role, sizeof child_role, "%s", role);
    char empty[] = "";
    char two_lines[] = "two\nlines";
    char* argv[] = {program, child_role, empty, two_lines, nullptr};
    int code = -1;
    int32_t child = 0;
    const int error = pc::os::run_program(program, argv, &code, &child);
    pc::Machine& m = pc::machine();
    report("ran " + std::string(role) + ": error " + std::to_string(error) + " code " + std::to_string(code) +
           " child " + std::to_string(child) + " screen " + std::string(1, static_cast<char>(m.text_memory[0])) +
           std::string(1, static_cast<char>(m.text_memory[2])) + " depth " + std::to_string(m.program_depth));
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    pc::start(argc, argv, "page_model_prog");
    pc::Machine& m = pc::machine();
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "parent") {
        {
            pc::MachineLock lock(m);
            m.text_memory[0] = 'P';
            m.text_memory[2] = '-';
        }
        run("child");
        pc::dos_exit(0);
    }
    if (role == "child") {
        std::string line = "child " + std::to_string(pc::os::program_id()) + ": sees " +
                           std::string(1, static_cast<char>(m.text_memory[0])) + " depth " +
                           std::to_string(m.program_depth) + " args";
        for (int i = 1; i < argc; ++i) line += " " + shown(argv[i]);
        report(line);
        {
            pc::MachineLock lock(m);
            m.text_memory[2] = 'C';
        }
        pc::dos_exit(7);
    }
    if (role == "waiter") {
        run("sleeper");
        report("waiter runs on");
        pc::dos_exit(0);
    }
    if (role == "sleeper") {
        report("sleeper waits");
        // As a program waits for a key or a retrace: with the lock, for a change that never
        // comes.
        pc::MachineLock lock(m);
        for (int i = 0; i < 100; ++i) pc::wait_for_change(m, 100);
        report("sleeper waited");
        pc::dos_exit(0);
    }
    report("unknown role " + role);
    pc::dos_exit(1);
}
