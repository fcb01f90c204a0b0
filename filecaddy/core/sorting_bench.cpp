// The work that grows with the list: sorting a full table under each key,
// and matching every name of it against a wildcard.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

// A full table of names in a scrambled order, with varied extensions,
// dates and sizes.
void fill_table() {
    static const char* extensions[] = {"TXT", "C", "", "DOC", "EXE", "H"};
    file_table.count = kMaxEntries;
    for (int i = 0; i < kMaxEntries; ++i) {
        FileEntry& entry = file_table.entries[i];
        int scrambled = (i * 337) % kMaxEntries;
        const char* extension = extensions[scrambled % 6];
        std::snprintf(entry.name, sizeof entry.name, "F%05d%s%s", scrambled, *extension ? "." : "",
                      extension);
        entry.size = static_cast<uint32_t>((scrambled * 7919) % 100000);
        entry.date = static_cast<uint16_t>(scrambled % 4000);
        entry.time = static_cast<uint16_t>((scrambled * 31) % 65536);
        entry.tag = kUntagged;
    }
}

void BM_SortFullTable(benchmark::State& state) {
    settings.sort_key = static_cast<char>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fill_table();
        state.ResumeTiming();
        sort_entries();
        benchmark::DoNotOptimize(file_table.entries[0]);
    }
    state.SetItemsProcessed(state.iterations() * kMaxEntries);
    settings = Settings{};
}
BENCHMARK(BM_SortFullTable)->Arg('N')->Arg('E')->Arg('D')->Arg('S');

void BM_MatchFullTable(benchmark::State& state) {
    fill_table();
    char pattern[16] = "F*.T*";
    expand_wildcard(pattern);
    for (auto _ : state) {
        int matches = 0;
        for (int i = 0; i < file_table.count; ++i)
            matches += match_wildcard(file_table.entries[i].name, pattern);
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * kMaxEntries);
}
BENCHMARK(BM_MatchFullTable);

}  // namespace
}  // namespace filecaddy
