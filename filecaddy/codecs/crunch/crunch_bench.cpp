// crunch_bench.cpp -- uncrunching in memory through the program's
// 10000-byte blocks: the era's crunched files and library members, each
// decoded whole again and again, and many small files.  Rates are of plain
// bytes written.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/testing/crunch_testing.h"
#include "filecaddy/testing/expand_testing.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy::crunch {
namespace {

// Takes the place of a disk: each write is reported as complete and only its size is kept, so the
// rates hold no cost of storing the output.
class DiscardOutput final : public codecs::ByteOutput {
  public:
    int32_t write(const uint8_t*, uint32_t count) override {
        written += count;
        return static_cast<int32_t>(count);
    }
    uint64_t written = 0;
};

// The era's crunched files, and the crunched members cut out of two
// libraries.
const std::vector<std::string>& era_files() {
    // Built on the first call and kept, so the files are read from disk once, however often the
    // benchmark asks for them.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> found;
        for (const char* name :
             {"VOL-2.DZC", "BURN.TZT", "FORTH.SZR", "UNC.DZC", "CHAR.DZF", "MSGTAIL.ZZZ"}) {
            if (test_support::era_fixture_present(name)) {
                found.push_back(squeeze::testing::read_host_file(test_support::era_fixture(name)));
            }
        }
        // A member's place in its library, counted in records of 128 bytes: first 76 and records
        // 28 are the 3,584 bytes from offset 9,728.
        struct Member {
            const char* library;
            size_t first, records;
        };
        for (Member m :
             {Member{"CPA.LBR", 1, 75}, Member{"CPA.LBR", 76, 28}, Member{"CPA.LBR", 104, 6},
              Member{"DBCONV.LBR", 2, 20}, Member{"DBCONV.LBR", 22, 25},
              Member{"DBCONV.LBR", 47, 14}, Member{"DBCONV.LBR", 61, 12}}) {
            if (!test_support::era_fixture_present(m.library)) continue;
            std::string library =
                squeeze::testing::read_host_file(test_support::era_fixture(m.library));
            // substr throws if the member starts past the library's end, and gives a shorter
            // member if the library ends inside it.
            found.push_back(library.substr(m.first * 128, m.records * 128));
        }
        return found;
    }();
    return files;
}

uint64_t expand_into(const std::string& file, DiscardOutput& output) {
    // The first half holds input blocks, the second output blocks. Being static, they are shared
    // by all calls, which must not overlap.
    static uint8_t blocks[2 * codecs::kBlockSize];
    squeeze::MemoryInput input(file);
    codecs::BlockReader reader;
    reader.start(input, blocks);
    codecs::ExpandWork& work = codecs::testing::test_expand_work();
    // The header has to be read first: it leaves the reader at the coded data. A file with another
    // status adds nothing to the rate.
    if (codecs::read_stream_header(work, reader) != codecs::HeaderStatus::kOk) return 0;
    codecs::BlockWriter writer;
    writer.start(output, blocks + codecs::kBlockSize);
    codecs::ExpandResult result = codecs::expand_data(work, reader, writer);
    // Decoding leaves the last, partly filled block in the writer; this hands it to the output.
    writer.flush();
    return result.size;
}

void era_files_in_memory(benchmark::State& state) {
    if (era_files().empty()) {
        state.SkipWithError("no era fixtures");
        return;
    }
    uint64_t plain = 0;
    for (auto _ : state) {
        DiscardOutput output;
        // One iteration expands the whole set, so the time shown is for all the files together.
        for (const std::string& file : era_files())
            plain += expand_into(file, output);
        benchmark::DoNotOptimize(output.written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(plain));
    state.counters["files"] = static_cast<double>(era_files().size());
}

// A text of 15,000 bytes, as far as the table holds without filling.
void text_in_memory(benchmark::State& state) {
    // Crunched once, outside the timed loop.
    static const std::string file = testing::crunch_new(squeeze::testing::text_like(15000, 4));
    uint64_t plain = 0;
    for (auto _ : state) {
        DiscardOutput output;
        plain += expand_into(file, output);
    }
    state.SetBytesProcessed(static_cast<int64_t>(plain));
}

BENCHMARK(era_files_in_memory)->Unit(benchmark::kMicrosecond);
BENCHMARK(text_in_memory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace filecaddy::crunch
