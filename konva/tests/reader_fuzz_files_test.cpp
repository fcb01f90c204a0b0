// The seeds of the reader fuzz targets and every input that once failed
// them (kept by scripts/fuzz in fuzz_regressions/) pass the checks of
// reader_fuzz_check.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "konva/testing/reader_fuzz_check.h"
#include "tests/support/process.h"

namespace konva::fuzz {
namespace {

TEST(ReaderFuzzFiles, PassTheChecksOfTheirTarget) {
    struct Target {
        const char* name;
        const char* folder;  // beside the target's source
        std::string (*check)(const uint8_t*, size_t);
    };
    const Target targets[] = {
        {"ws2000_reader", "konva/convert/ws2000", check_ws2000_readers},
        {"xywrite_reader", "konva/convert/xywrite", check_xywrite_readers},
    };
    test_support::FuzzDrive drive;
    for (const Target& target : targets) {
        const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / target.folder;
        int files = 0;
        for (const char* kind : {"fuzz_corpus", "fuzz_regressions"}) {
            const std::filesystem::path dir = folder / kind / target.name;
            if (!std::filesystem::exists(dir)) continue;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                const std::string input = test_support::read_file(entry.path().string());
                EXPECT_EQ(
                    target.check(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "")
                    << entry.path();
                ++files;
            }
        }
        EXPECT_GT(files, 0) << target.name;
    }
}

}  // namespace
}  // namespace konva::fuzz
