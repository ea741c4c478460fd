// The programs' side of the runner's key script: reports to the runner, plain key waits
// otherwise, and the transcript.
//
// A report raises request_seq, wakes the runner and waits until it has answered (answer_seq
// equal to request_seq). Without a script nothing is reported, so the hooks that run in busy
// loops (key tests, retrace starts) cost a test of one byte.
#include "pc/runner_reports.h"

#include <cstdio>

#include "pc/model/quoted_text.h"
#include "pc/os/os.h"
#include "pc/program.h"

namespace pc {
namespace {

// A closed front end ends the programs that pc::start brought onto the machine.
void end_if_quit(Machine& m) {
    if (quit_requested(m) && program_state().started) end_program_on_quit(m);
}

void report(Machine& m, RunnerReport kind) {
    RunnerLink& link = m.runner;
    link.request = static_cast<uint8_t>(kind);
    const uint32_t seq = ++link.request_seq;
    signal_change(m);
    // The runner may also stop scripting (it hands the keyboard to a person) instead of
    // answering; a closed front end ends the program here too.
    while (link.scripted && link.answer_seq != seq) {
        end_if_quit(m);
        wait_for_change(m, 200);
    }
}

// Nothing can ever put a key into the buffer: a program run without a display and without a
// key script (cron, `ssh host command`, CI).
bool keys_cannot_come(const Machine& m) {
    return !m.runner.scripted && m.display == DisplayKind::none && program_state().started;
}

[[noreturn]] void no_key_can_come(Machine& m) {
    std::fprintf(stderr,
                 "%s: waits for a key, but no display is shown and no key script runs; ending\n",
                 program_state().name);
    end_program(m, kNoKeyExitCode, false);
}

}  // namespace

void wait_for_key(Machine& m) {
    end_if_quit(m);
    if (m.runner.scripted) {
        report(m, RunnerReport::key_wait);
        return;
    }
    if (keys_cannot_come(m)) no_key_can_come(m);
    wait_for_change(m, 100);
    end_if_quit(m);
}

void report_key_test(Machine& m) {
    os::let_host_run();
    if (m.runner.scripted && m.runner.poll_countdown > 0 && --m.runner.poll_countdown == 0) {
        report(m, RunnerReport::poll);
    }
    end_if_quit(m);
}

void key_test_found_none(Machine& m) {
    if (keys_cannot_come(m)) no_key_can_come(m);
}

void report_retrace_start(Machine& m) {
    if (m.runner.scripted) {
        const bool counted_out = m.runner.frame_countdown > 0 && --m.runner.frame_countdown == 0;
        if (counted_out || m.runner.every_frame) report(m, RunnerReport::frame);
    }
    end_if_quit(m);
}

void report_exit(Machine& m) {
    if (m.runner.scripted) report(m, RunnerReport::exit);
}

void write_transcript(const void* bytes, size_t count) {
    static bool broken = false;
    const char* refused = "";
    const int handle = os::transcript_handle(&refused);
    static bool told = false;
    if (refused[0] != '\0' && !told) {
        told = true;
        std::fprintf(stderr, "%s: %s names no transcript opened for this program; writing none\n",
                     quoted_text(program_state().name).c_str(), quoted_text(refused).c_str());
    }
    if (handle < 0 || broken) return;
    const int error = os::write_transcript(handle, bytes, count);
    if (error != 0) {
        // The program goes on without a transcript; the runner learns that it is incomplete.
        broken = true;
        if (program_state().started) {
            __atomic_store_n(&machine().runner.transcript_error, error, __ATOMIC_RELAXED);
        }
    }
}

}  // namespace pc
