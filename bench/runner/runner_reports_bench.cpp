// What the runner reports add to the calls that programs make in busy loops: the key-waiting test
// (kalderon every 5000 iterations) and port 3DAh (meshview's retrace wait), without a script
// and with a script that has asked for no count.
#include <benchmark/benchmark.h>

#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/model/machine.h"
#include "pc/registers.h"

namespace {

pc::Machine* machine_for(bool scripted) {
    static pc::Machine* m = pc::create_private_machine();
    pc::attach_machine(m);
    pc::drive_by_script(*m, scripted);
    pc::count_to_report(*m, -1, -1);
    pc::set_display(*m, pc::DisplayKind::none);
    pc::set_frame_clock(*m, pc::FrameClock::virtual_frames);
    return m;
}

void KeyTest(benchmark::State& state) {
    machine_for(state.range(0) != 0);
    for (auto _ : state) {
        pc::Registers r;
        r.ax = 0x0100;
        pc::int16(r);
        benchmark::DoNotOptimize(r.flags);
    }
}
BENCHMARK(KeyTest)->Arg(0)->Arg(1)->ArgName("scripted");

void RetraceRead(benchmark::State& state) {
    machine_for(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(pc::inp(0x3DA));
}
BENCHMARK(RetraceRead)->Arg(0)->Arg(1)->ArgName("scripted");

}  // namespace

BENCHMARK_MAIN();
