// front_bench.cpp -- the squeeze codec alone, in memory, over the files a
// timed script names: the measure the command-line front is compared with
// (scripts/bench-batch).  BENCH_SQUEEZED is a directory of squeezed files;
// one iteration unsqueezes all of them from memory, keeping no output.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filecaddy/codecs/squeeze/decoder.h"
#include "filecaddy/testing/memory_stream.h"
#include "filecaddy/testing/squeeze_testing.h"
#include "tests/support/process.h"

namespace filecaddy::squeeze {
namespace {

// Counts the plain bytes and keeps none: the codec's time without a copy.
class CountingOutput final : public ByteOutput {
  public:
    int32_t write(const uint8_t*, uint32_t count) override {
        bytes += count;
        return static_cast<int32_t>(count);
    }
    uint64_t bytes = 0;
};

struct BenchWork {
    uint8_t input[kBlockSize];
    uint8_t output[kBlockSize];
    DecoderWork decoder;
};
BenchWork bench_work;

void unsqueeze_named_files(benchmark::State& state) {
    const char* directory = std::getenv("BENCH_SQUEEZED");
    if (directory == nullptr) {
        state.SkipWithError("BENCH_SQUEEZED names no directory");
        return;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        files.push_back(test_support::read_file(entry.path().string()));
    }
    uint64_t plain_bytes = 0;
    for (auto _ : state) {
        CountingOutput output;
        for (const std::string& file : files) {
            MemoryInput input(file);
            UnsqueezeOutcome outcome = unsqueeze_stream(bench_work.decoder, input, output,
                                                        {bench_work.input, bench_work.output});
            if (outcome.header != HeaderStatus::kOk) state.SkipWithError("not squeezed");
        }
        plain_bytes = output.bytes;
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain_bytes));
}
BENCHMARK(unsqueeze_named_files)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace filecaddy::squeeze
