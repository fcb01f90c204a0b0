// convert_bench_support.h -- for the converter benchmarks: the words their
// documents are made of, and one conversion after another through files of
// a temporary drive, as the program runs them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "konva/convert/engine/converters.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva::bench {

// The size of the representative documents.
constexpr size_t kSourceBytes = 64u << 20;

inline const char* const kWords[] = {"the",    "converter", "reads",  "every", "block", "and",
                                     "writes", "a",         "target", "file",  "of",    "text"};

// Converts `source` from C:SOURCE to a new C:TARGET on every iteration, with
// the options the questions would set (tab width 5, dot commands deleted
// when `delete_dots`).
inline void run_through_files(benchmark::State& bench, Converter converter,
                              const std::string& source, bool delete_dots = false) {
    test_support::TempDir drive;
    setenv("DOSDRIVE_C", drive.path().c_str(), 1);
    dos::startup();
    test_support::write_file(drive / "SOURCE", source);
    ConvertOptions options;
    options.tab_width = 5;
    options.delete_dot_commands = delete_dots;
    options.target_name = "TARGET";
    for (auto _ : bench) {
        dos::delete_file("C:\\TARGET");
        const int source_handle = dos::open("C:\\SOURCE", dos::kReadOnlyAccess);
        const int target_handle = dos::create("C:\\TARGET", 0);
        if (converter(source_handle, target_handle, options) == ConvertResult::kWriteFailed) {
            bench.SkipWithError("write failed");
        }
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * source.size()));
    unsetenv("DOSDRIVE_C");
}

}  // namespace konva::bench
