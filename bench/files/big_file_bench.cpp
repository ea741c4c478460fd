// Reading a big file as the programs read theirs: a sparse file of 2 GiB (all zero bytes, so
// nothing of it is on the disk) through the text-file reading of the platform byte by byte,
// through lektor's loader and through meshview's reader. The file is made in $TMPDIR (or /tmp)
// and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "meshview/mesh_reader.h"
#include "pc/dos.h"
#include "viewer/load_text.h"

namespace {

constexpr off_t kSize = off_t{2} << 30;

const std::string& sparse_file() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/big_file_bench-XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0 || ftruncate(fd, kSize) != 0) std::perror("big_file_bench: cannot make the sparse file");
        if (fd >= 0) close(fd);
        std::atexit([] { unlink(sparse_file().c_str()); });
        return p;
    }();
    return path;
}

void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void TextRead(benchmark::State& state) {
    for (auto _ : state) {
        static pc::TextFile f;
        pc::text_open(f, sparse_file().c_str());
        uint64_t sum = 0;
        while (!pc::text_eof(f)) sum += pc::text_read(f);
        pc::text_close(f);
        benchmark::DoNotOptimize(sum);
    }
    set_bytes(state);
}
BENCHMARK(TextRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void LektorLoad(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lektor::read_text(sparse_file().c_str()));
        lektor::close_text();
    }
    set_bytes(state);
}
BENCHMARK(LektorLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void MeshviewLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(meshview::load_mesh(sparse_file().c_str()));
    set_bytes(state);
}
BENCHMARK(MeshviewLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
