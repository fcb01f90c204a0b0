// search_bench.cpp -- find first / find next over one large host directory
// against `ls -f` of the same directory, in the same run.
//
// The directory (100,000 files; most names need an alias, all with the same
// six-character prefix, the worst case for alias numbering) is made once
// under /tmp and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

namespace {

constexpr int kFiles = 100'000;
const char* const kDirectory = "/tmp/dos-search-bench-100k";

void make_directory_once() {
    std::string done = std::string(kDirectory) + ".ready";
    if (access(done.c_str(), F_OK) == 0) return;
    mkdir(kDirectory, 0755);
    char name[256];
    for (int i = 0; i < kFiles; ++i) {
        // One in ten is a plain 8.3 name, the rest long lower-case names.
        if (i % 10 == 0) {
            std::snprintf(name, sizeof name, "%s/F%07d.DAT", kDirectory, i);
        } else {
            std::snprintf(name, sizeof name, "%s/report for customer %06d.text", kDirectory, i);
        }
        int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    int fd = ::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

void start_on_directory() {
    make_directory_once();
    setenv("DOSDRIVE_A", kDirectory, 1);
    dos::startup();
}

int64_t walk(const char* pattern) {
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    int64_t found = 0;
    for (int r = dos::find_first(pattern, 0x16); r == 0; r = dos::find_next())
        ++found;
    return found;
}

// A whole walk with nothing cached: the directory's names and aliases are
// built anew (startup forgets them), then every entry is read.
void BM_FindWalkCold(benchmark::State& state) {
    start_on_directory();
    int64_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dos::startup();
        state.ResumeTiming();
        found = walk("A:\\*.*");
    }
    state.counters["entries"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * found);
}
BENCHMARK(BM_FindWalkCold)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same walk once the directory's names are cached (a program that
// reads the directory again).
void BM_FindWalkWarm(benchmark::State& state) {
    start_on_directory();
    int64_t found = walk("A:\\*.*");
    for (auto _ : state)
        found = walk("A:\\*.*");
    state.counters["entries"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * found);
}
BENCHMARK(BM_FindWalkWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One file by its alias in the big directory: a lookup in the cached map.
void BM_OpenByAlias(benchmark::State& state) {
    start_on_directory();
    walk("A:\\*.*");
    for (auto _ : state) {
        int handle = dos::open("A:\\REPORT~9.TEX", 0);
        benchmark::DoNotOptimize(handle);
        dos::close(handle);
    }
}
BENCHMARK(BM_OpenByAlias);

// D of 512 files of the big directory through the layer: the first 512
// entries read as a list does, then each file deleted by its DOS name (each
// delete finds its file in the directory's listing).
void BM_DeleteInLargeDirectory(benchmark::State& state) {
    start_on_directory();
    char name[256];
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 512 * 10; i += 10) {
            std::snprintf(name, sizeof name, "%s/F%07d.DAT", kDirectory, i);
            int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        // A directory just changed is read again at its next use: let it settle.
        usleep(100'000);
        dos::startup();
        state.ResumeTiming();
        dos::SearchRecord record{};
        dos::set_search_record(&record);
        int r = dos::find_first("A:\\*.*", 0x16);
        for (int n = 1; r == 0 && n < 512; ++n)
            r = dos::find_next();
        for (int i = 0; i < 512 * 10; i += 10) {
            std::snprintf(name, sizeof name, "A:\\F%07d.DAT", i);
            if (dos::delete_file(name) != 0) state.SkipWithError("delete failed");
        }
    }
    // The directory is left as the other benchmarks expect it.
    for (int i = 0; i < 512 * 10; i += 10) {
        std::snprintf(name, sizeof name, "%s/F%07d.DAT", kDirectory, i);
        int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_DeleteInLargeDirectory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The host's own listing of the directory, for comparison.
void BM_LsF(benchmark::State& state) {
    make_directory_once();
    std::string command = std::string("ls -f ") + kDirectory + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LsF)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
