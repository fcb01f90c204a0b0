// The seeds of the byte-sequence file fuzz target and every input that once
// failed it (kept by scripts/fuzz in fuzz_regressions/) pass the
// checks of sequence_fuzz_check.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "konva/testing/sequence_fuzz_check.h"
#include "tests/support/process.h"

namespace konva::fuzz {
namespace {

TEST(SequenceFuzzFiles, PassTheChecksOfTheTarget) {
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / "konva/bytes";
    test_support::FuzzDrive drive;
    int files = 0;
    for (const char* kind : {"fuzz_corpus", "fuzz_regressions"}) {
        const std::filesystem::path dir = folder / kind / "byte_sequence_file";
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string input = test_support::read_file(entry.path().string());
            EXPECT_EQ(
                check_sequence_file(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
                "")
                << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace konva::fuzz
