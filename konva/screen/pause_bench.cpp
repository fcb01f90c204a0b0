// pause_bench.cpp -- what KONVA's waits cost in processor time on the real
// clock: Menu Two's eight-second message, and the wait for a key in a
// pseudo-terminal.  The counters are the program's processor seconds per
// run; the time is the run's wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

// Space opens Menu Two, Q is no choice there: "Not a valid choice" stays
// eight seconds, then the keys run out.
void BM_EightSecondMessage(benchmark::State& state) {
    test_support::TempDir drive;
    test_support::RunOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    options.timeout_ms = 60000;
    double cpu_seconds = 0;
    for (auto _ : state) {
        auto result = test_support::run_piped(test_support::program_path("konva"), " Q", options);
        if (result.exit_code != 3) state.SkipWithError("konva did not run to the end of its keys");
        cpu_seconds += result.cpu_seconds;
    }
    state.counters["cpu_seconds"] =
        benchmark::Counter(cpu_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EightSecondMessage)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Menu One waits two seconds for its first key in a pseudo-terminal; End
// and N then end the program.
void BM_KeyWaitInATerminal(benchmark::State& state) {
    test_support::TempDir drive;
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    options.environment["DOSCLOCK"] = "fast";
    double cpu_seconds = 0;
    for (auto _ : state) {
        test_support::PtySession pty =
            test_support::start_in_pty(test_support::program_path("konva"), options);
        if (!pty.wait_for("Menu One")) state.SkipWithError("no Menu One");
        sleep(2);
        pty.type("\x1b[4~");
        pty.wait_for("another");
        pty.type("n");
        if (pty.wait_exit() != 0) state.SkipWithError("konva did not end normally");
        cpu_seconds += pty.cpu_seconds;
    }
    state.counters["cpu_seconds"] =
        benchmark::Counter(cpu_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyWaitInATerminal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
