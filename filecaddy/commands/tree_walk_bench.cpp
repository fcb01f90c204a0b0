// tree_walk_bench.cpp -- removing a large tree through the tree walk (what a
// directory's removal does after the user's Y) against `rm -rf` of a copy of
// the same tree, in one run.
//
// The tree is the directory TREE_BENCH_DIR names (scripts/bench-tree makes
// 100,000 files in 1,000 directories there); the benchmarks are skipped
// without it.  Each removal works on a fresh copy made with `cp -a`.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "filecaddy/commands/tree_walk.h"
#include "platform/dos.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

void BM_RemoveTreeAgainstRmRf(benchmark::State& state) {
    const char* tree = std::getenv("TREE_BENCH_DIR");
    if (tree == nullptr) {
        state.SkipWithError("TREE_BENCH_DIR is not set");
        return;
    }
    const test_support::TempDir work;
    setenv("DOSDRIVE_C", work.path().c_str(), 1);
    const std::string copy = "cp -a '" + std::string(tree) + "' '" + work.path() + "/";
    for (auto _ : state) {
        if (!shell(copy + "WALKED'") || !shell(copy + "RMRF'")) {
            state.SkipWithError("cannot copy the tree");
            return;
        }
        shell("sync");
        dos::startup();
        auto start = std::chrono::steady_clock::now();
        walk_tree("C:\\WALKED", true, false);
        const bool removed = dos::remove_directory("C:\\WALKED") == 0;
        const double walk_seconds = seconds_since(start);
        start = std::chrono::steady_clock::now();
        shell("rm -rf '" + work.path() + "/RMRF'");
        const double rm_seconds = seconds_since(start);
        if (!removed) {
            state.SkipWithError("the tree was not removed");
            return;
        }
        state.SetIterationTime(walk_seconds);
        state.counters["walk_s"] = walk_seconds;
        state.counters["rm_rf_s"] = rm_seconds;
        state.counters["ratio"] = walk_seconds / rm_seconds;
    }
}
BENCHMARK(BM_RemoveTreeAgainstRmRf)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace filecaddy
