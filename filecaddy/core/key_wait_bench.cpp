// key_wait_bench.cpp -- what FILECADDY's wait for a command key costs in
// processor time: the pointer line waits two seconds in a pseudo-terminal,
// then X ends the program.  The counter is its processor seconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_KeyWaitInATerminal(benchmark::State& state) {
    test_support::TempDir drive;
    test_support::write_file(drive / "A.TXT", "alpha\n");
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    options.arguments = {"C:\\"};
    options.working_directory = "/";
    double cpu_seconds = 0;
    for (auto _ : state) {
        test_support::PtySession pty =
            test_support::start_in_pty(test_support::program_path("filecaddy"), options);
        if (!pty.wait_for("S  : ")) state.SkipWithError("no pointer line");
        sleep(2);
        pty.type("X");
        if (pty.wait_exit() != 1) state.SkipWithError("filecaddy did not end with X");
        cpu_seconds += pty.cpu_seconds;
    }
    state.counters["cpu_seconds"] =
        benchmark::Counter(cpu_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyWaitInATerminal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
