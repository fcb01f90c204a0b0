// blanker_bench.cpp -- how fast BLANKER goes through a large batch file: the
// real program on a mapped drive, its screen going to a pipe; and what its
// wait for a typed name costs in processor time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_ProcessLargeBatchFile(benchmark::State& state) {
    test_support::TempDir drive;
    std::string batch;
    const std::string line = "copy a:\\work\\report.txt b:\\backup\\report.txt\r\n";
    while (batch.size() < static_cast<size_t>(state.range(0)))
        batch += line;
    test_support::RunOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    options.timeout_ms = 120000;
    for (auto _ : state) {
        test_support::write_file(drive / "BIG.BAT", batch);
        auto result =
            test_support::run_piped(test_support::program_path("blanker"), "big\r\r", options);
        if (result.exit_code != 0) state.SkipWithError("blanker failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch.size()));
}
BENCHMARK(BM_ProcessLargeBatchFile)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The name question waits two seconds in a pseudo-terminal, then Enter
// ends the program; the counter is its processor seconds.
void BM_KeyWaitInATerminal(benchmark::State& state) {
    test_support::TempDir drive;
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    double cpu_seconds = 0;
    for (auto _ : state) {
        test_support::PtySession pty =
            test_support::start_in_pty(test_support::program_path("blanker"), options);
        if (!pty.wait_for("batch file: ")) state.SkipWithError("no question");
        sleep(2);
        pty.type("\r");
        if (pty.wait_exit() != 0) state.SkipWithError("blanker did not end normally");
        cpu_seconds += pty.cpu_seconds;
    }
    state.counters["cpu_seconds"] =
        benchmark::Counter(cpu_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyWaitInATerminal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
