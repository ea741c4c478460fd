// A small program of the platform for the runner's tests. Each argument is one command,
// done in order:
//
//   write:TEXT   writes TEXT to the console ('_' stands for a blank)
//   nl           writes CR LF
//   key          reads a key and writes "[code]" (an extended key: "[0][scan]")
//   poll         tests for a key until one waits, then writes "P<tests>" and reads it
//   frame        waits for retrace starts on port 3DAh until a key waits, writes "F<starts>"
//                and reads the key
//   cpu          writes what the processor tests find: "cpu:8086" ... "cpu:386", "cpu:386v86"
//   kbd          writes "kbd:enhanced" or "kbd:standard" (0040h:0096h bit 4)
//   mode:HEX     sets the video mode HEX through the BIOS
//   pixel:X,Y,C  writes a pixel through the BIOS
//   args         writes "<count>" and each argument in brackets, and ends (exit code 0)
//   exec:TAIL    runs pctestprog.exe on this machine with TAIL (',' stands for a blank) and
//                writes "rc=<exit code>" or "err=<DOS error>"
//   pidfile:NAME writes the process id into the file NAME
//   quit         closes the machine's front end, as a window's close button does
//   spin         loops for ever without touching the machine
//   die-locked   takes the machine's lock and kills itself (SIGKILL) while holding it
//   spin-locked  takes the machine's lock and loops for ever holding it
//   exit:N       ends with exit code N
// Without an exit command the program ends with exit code 0.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/model/machine.h"
#include "pc/registers.h"
#include "pc/session.h"

namespace {

void write_text(const char* text) {
    char buffer[256];
    size_t n = 0;
    for (; text[n] != '\0' && n < sizeof buffer; ++n) buffer[n] = text[n] == '_' ? ' ' : text[n];
    pc::console_write(buffer, n);
}

void write_number(const char* before, long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%ld", before, value);
    pc::console_write(buffer);
}

void read_one_key() {
    const uint8_t code = pc::console_read_key();
    write_number("[", code);
    pc::console_write("]");
    if (code == 0) {
        write_number("[", pc::console_read_key());
        pc::console_write("]");
    }
}

void poll_for_key() {
    long tests = 0;
    do {
        ++tests;
    } while (!pc::console_key_pressed());
    write_number("P", tests);
    read_one_key();
}

void count_frames() {
    long starts = 0;
    bool in_retrace = (pc::inp(0x3DA) & 8) != 0;
    while (!pc::console_key_pressed()) {
        const bool now = (pc::inp(0x3DA) & 8) != 0;
        if (now && !in_retrace) ++starts;
        in_retrace = now;
    }
    write_number("F", starts);
    read_one_key();
}

const char* cpu_name() {
    if (pc::cpu_shift_left(1, 32) == 0) return "8086";
    if (!pc::cpu_push_sp_keeps_old_value()) return "186";
    uint8_t gdtr[6];
    pc::cpu_store_gdtr(gdtr);
    if (gdtr[5] == 0xFF) return "286";
    return (pc::cpu_machine_status_word() & 1) ? "386v86" : "386";
}

void run_child(const char* tail_text) {
    char tail[128];
    size_t n = 0;
    for (; tail_text[n] != '\0' && n + 1 < sizeof tail; ++n) tail[n] = tail_text[n] == ',' ? ' ' : tail_text[n];
    tail[n] = '\0';
    uint8_t code = 0;
    const uint16_t error = pc::dos_exec("pctestprog.exe", tail, &code);
    if (error != 0) {
        write_number("err=", error);
    } else {
        write_number("rc=", code);
    }
}

}  // namespace

int main(int argc, char** argv) {
    pc::start(argc, argv, "pctestprog");
    for (int i = 1; i <= pc::dos_argument_count(); ++i) {
        const char* a = pc::dos_argument(i);
        if (std::strncmp(a, "write:", 6) == 0) {
            write_text(a + 6);
        } else if (std::strcmp(a, "nl") == 0) {
            pc::console_write("\r\n");
        } else if (std::strcmp(a, "key") == 0) {
            read_one_key();
        } else if (std::strcmp(a, "poll") == 0) {
            poll_for_key();
        } else if (std::strcmp(a, "frame") == 0) {
            count_frames();
        } else if (std::strcmp(a, "cpu") == 0) {
            pc::console_write("cpu:");
            pc::console_write(cpu_name());
        } else if (std::strcmp(a, "kbd") == 0) {
            pc::console_write((pc::peek(0x40, 0x96) & 0x10) ? "kbd:enhanced" : "kbd:standard");
        } else if (std::strncmp(a, "mode:", 5) == 0) {
            pc::Registers r;
            r.ax = static_cast<uint16_t>(std::strtoul(a + 5, nullptr, 16));
            pc::int10(r);
        } else if (std::strncmp(a, "pixel:", 6) == 0) {
            unsigned x = 0, y = 0, c = 0;
            if (std::sscanf(a + 6, "%u,%u,%u", &x, &y, &c) == 3) {
                pc::Registers r;
                r.ax = static_cast<uint16_t>(0x0C00 | (c & 0xFF));
                r.cx = static_cast<uint16_t>(x);
                r.dx = static_cast<uint16_t>(y);
                pc::int10(r);
            }
        } else if (std::strcmp(a, "args") == 0) {
            write_number("", pc::dos_argument_count());
            for (int k = 1; k <= pc::dos_argument_count(); ++k) {
                pc::console_write("[");
                pc::console_write(pc::dos_argument(k));
                pc::console_write("]");
            }
            pc::dos_exit(0);
        } else if (std::strncmp(a, "exec:", 5) == 0) {
            run_child(a + 5);
        } else if (std::strncmp(a, "pidfile:", 8) == 0) {
            if (FILE* f = std::fopen(a + 8, "w")) {
                std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
                std::fclose(f);
            }
        } else if (std::strcmp(a, "quit") == 0) {
            pc::quit_machine(pc::machine());
        } else if (std::strcmp(a, "spin") == 0) {
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        } else if (std::strcmp(a, "spin-locked") == 0) {
            pc::lock_machine(pc::machine());
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        } else if (std::strcmp(a, "die-locked") == 0) {
            pc::lock_machine(pc::machine());
            raise(SIGKILL);
        } else if (std::strncmp(a, "exit:", 5) == 0) {
            pc::dos_exit(static_cast<uint8_t>(std::atoi(a + 5)));
        } else {
            std::fprintf(stderr, "pctestprog: unknown command %s\n", a);
            pc::dos_exit(99);
        }
    }
    pc::dos_exit(0);
}
