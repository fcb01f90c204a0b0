// squeeze_bench.cpp -- squeeze and unsqueeze throughput on 64 MiB of text-like
// bytes and of random bytes, through the program's 10000-byte buffers.
// Rates are of plain bytes.
#include <benchmark/benchmark.h>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

// 64 shifted left by 20 is 67108864 bytes.
constexpr size_t kPlainBytes = size_t{64} << 20;

// Both inputs are built on the first call, whichever is asked for, and then kept. The benchmarks
// call this before their loops, so building them is not timed.
const std::string& plain_data(bool text) {
    static const std::string text_data = testing::text_like(kPlainBytes);
    static const std::string random_data = testing::random_bytes(kPlainBytes);
    return text ? text_data : random_data;
}

// Each input is squeezed once, also outside the timed loops, so the unsqueeze rates hold no
// squeezing time.
const std::string& squeezed_data(bool text) {
    static const std::string text_squeezed = testing::squeeze_bytes(plain_data(true)).bytes;
    static const std::string random_squeezed = testing::squeeze_bytes(plain_data(false)).bytes;
    return text ? text_squeezed : random_squeezed;
}

// Takes what is written and forgets it.
class DiscardOutput final : public ByteOutput {
  public:
    // Returns the full count, as a complete write does, so the codec carries on as if all bytes
    // had been stored.
    int32_t write(const uint8_t*, uint32_t count) override {
        written += count;
        return static_cast<int32_t>(count);
    }
    uint64_t written = 0;
};

void squeeze(benchmark::State& state, bool text) {
    const std::string& plain = plain_data(text);
    for (auto _ : state) {
        // A new input for each round, since the round before has read the old one to its end. The
        // new output makes `written` the size of one squeezed file and not a running sum.
        MemoryInput input(plain);
        DiscardOutput output;
        SqueezeResult result = squeeze_stream(testing::test_encoder(), input, output, "BENCH.TXT",
                                              testing::test_buffers(), nullptr);
        benchmark::DoNotOptimize(result);
        // Squeezed size over plain size: 0.5 would mean half as large, and above 1 means the file
        // grew.
        state.counters["ratio"] = static_cast<double>(output.written) / plain.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// The counting pass alone: the rest of squeeze is the coding pass.
void count(benchmark::State& state, bool text) {
    const std::string& plain = plain_data(text);
    for (auto _ : state) {
        MemoryInput input(plain);
        // Only the input buffer is passed, because counting writes no output.
        bool counted = count_symbols(testing::test_encoder(), input, testing::test_buffers().input);
        benchmark::DoNotOptimize(counted);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// Many small files: what building the decoder's tables costs each file.
void unsqueeze_small(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the number
    // of iterations.
    static const std::string plain = testing::text_like(2000);
    static const std::string squeezed = testing::squeeze_bytes(plain).bytes;
    for (auto _ : state) {
        MemoryInput input(squeezed);
        DiscardOutput output;
        UnsqueezeOutcome outcome =
            unsqueeze_stream(testing::test_decoder(), input, output, testing::test_buffers());
        // A wrong result is reported as an error, so that no rate is given for a decoder that
        // fails.
        if (!outcome.checksum_matches) state.SkipWithError("bad");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// `reference` chooses the decoder, so the two can be timed on the same squeezed bytes.
void unsqueeze(benchmark::State& state, bool text, bool reference) {
    const std::string& squeezed = squeezed_data(text);
    for (auto _ : state) {
        MemoryInput input(squeezed);
        DiscardOutput output;
        UnsqueezeOutcome outcome = unsqueeze_stream(testing::test_decoder(), input, output,
                                                    testing::test_buffers(), reference);
        // The size is checked as well as the checksum, as a 16-bit sum can match by chance.
        if (!outcome.checksum_matches || outcome.size != kPlainBytes) state.SkipWithError("bad");
    }
    // Counts the plain bytes that come out, not the squeezed bytes read, so these rates compare
    // directly with those of squeeze.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainBytes));
}

BENCHMARK_CAPTURE(squeeze, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(squeeze, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, random, false)->Unit(benchmark::kMillisecond);
// The last two values are `text` and `reference`: here text input through the fast decoder.
BENCHMARK_CAPTURE(unsqueeze, text, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unsqueeze, random, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unsqueeze, text_reference, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK(unsqueeze_small)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace filecaddy::squeeze
