// front_bench.cpp -- WordStar to ASCII alone over the file a timed script
// names, the measure the command-line front is compared with
// (scripts/bench-batch).  BENCH_WORDSTAR is the source; it and the target
// live in a drive in memory (/dev/shm where the host has it), so that the
// time is the converter's and the block engine's, not a disk's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "konva/convert/engine/converters.h"
#include "platform/dos.h"
#include "tests/support/process.h"

namespace konva {
namespace {

void wordstar_to_ascii_named_file(benchmark::State& state) {
    const char* source = std::getenv("BENCH_WORDSTAR");
    if (source == nullptr) {
        state.SkipWithError("BENCH_WORDSTAR names no file");
        return;
    }
    std::string drive = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    drive += "/konva-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(drive);
    const std::string bytes = test_support::read_file(source);
    test_support::write_file(drive + "/SOURCE", bytes);
    setenv("DOSDRIVE_C", drive.c_str(), 1);
    dos::startup();
    ConvertOptions options;
    options.target_name = "TARGET";
    for (auto _ : state) {
        dos::delete_file("C:\\TARGET");
        const int source_handle = dos::open("C:\\SOURCE", dos::kReadOnlyAccess);
        const int target_handle = dos::create("C:\\TARGET", 0);
        if (wordstar_to_ascii(source_handle, target_handle, options) != ConvertResult::kDone) {
            state.SkipWithError("the conversion failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    unsetenv("DOSDRIVE_C");
    std::filesystem::remove_all(drive);
}
BENCHMARK(wordstar_to_ascii_named_file)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace konva
