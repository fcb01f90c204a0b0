// crlzh_bench.cpp -- CrLZH expanding in memory, through the expand entry and
// the program's 10000-byte buffers: the era's CrLZH files one after the
// other (what a user holds: files of a few KB, so the start of each file
// counts), and 1 MiB of text-like bytes and of random bytes coded by the
// test writer (the rate once the tree has settled).  Rates are of plain
// bytes.
#include <benchmark/benchmark.h>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/testing/crlzh_testing.h"
#include "filecaddy/testing/memory_stream.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy::crlzh {
namespace {

// Takes what is written and forgets it.
class DiscardOutput final : public codecs::ByteOutput {
  public:
    int32_t write(const uint8_t*, uint32_t count) override {
        written += count;
        return static_cast<int32_t>(count);
    }
    uint64_t written = 0;
};

uint8_t work_area[2 * kBlockSize];
codecs::ExpandWork expand_work;

// Expands `file` through the entry; the plain size, 0 when it fails.
uint32_t expand(const std::string& file) {
    squeeze::MemoryInput input(file);
    BlockReader reader;
    reader.start(input, work_area);
    if (codecs::read_stream_header(expand_work, reader) != codecs::HeaderStatus::kOk) return 0;
    DiscardOutput output;
    BlockWriter writer;
    writer.start(output, work_area + kBlockSize);
    codecs::ExpandResult result = codecs::expand_data(expand_work, reader, writer);
    writer.flush();
    return result.checksum_matches ? result.size : 0;
}

void run(benchmark::State& state, const std::vector<std::string>& files) {
    uint64_t plain = 0;
    for (const std::string& file : files)
        plain += expand(file);
    if (plain == 0) {
        state.SkipWithError("no files, or a file that does not expand");
        return;
    }
    for (auto _ : state) {
        for (const std::string& file : files)
            benchmark::DoNotOptimize(expand(file));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
}

void era_files(benchmark::State& state) {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> read;
        for (const char* name : {"QTZP.DYC", "COCONUT.TYT"}) {
            std::string path = test_support::era_fixture(name);
            std::string bytes = squeeze::testing::read_host_file(path);
            if (!bytes.empty()) read.push_back(bytes);
        }
        return read;
    }();
    run(state, files);
}

void written(benchmark::State& state, bool text, Version version) {
    constexpr size_t kPlainBytes = size_t{1} << 20;
    std::string plain = text ? squeeze::testing::text_like(kPlainBytes)
                             : squeeze::testing::random_bytes(kPlainBytes);
    run(state, {testing::crlzh_file(plain, version)});
}

BENCHMARK(era_files)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(written, text_version_1, true, Version::k1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(written, text_version_2, true, Version::k2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(written, random_version_2, false, Version::k2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace filecaddy::crlzh
