// crc16_bench.cpp -- the library CRC over one 20000-byte transfer block by
// each way it can be taken here (bytes per second of each).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "filecaddy/library/crc16.h"

namespace filecaddy {
namespace {

void crc16_block(benchmark::State& state, Crc16Path path) {
    if (!crc16_path_available(path)) {
        state.SkipWithError("not on this processor");
        return;
    }
    std::mt19937 random(3);
    std::vector<uint8_t> block(20000);
    for (uint8_t& byte : block)
        byte = static_cast<uint8_t>(random());
    uint16_t crc = 0;
    for (auto _ : state) {
        crc = crc16_update_by(path, crc, block.data(), block.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK_CAPTURE(crc16_block, tables, Crc16Path::kTables);
BENCHMARK_CAPTURE(crc16_block, carry_less, Crc16Path::kCarryLess);
BENCHMARK_CAPTURE(crc16_block, wide_carry_less, Crc16Path::kWideCarryLess);

}  // namespace
}  // namespace filecaddy
