// era_fixtures_test.cpp -- real squeezed files of the time: they decode to the
// names and sizes they were made from, with good checksums except the one
// damaged file, and squeezing the plain bytes again gives the same bytes
// except the record padding the old squeezers added at the end.
#include "tests/support/era_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

struct EraCase {
    const char* file;
    const char* stored_name;
    // The name the output gets: CP/M names carry attributes in bit 7 and
    // characters DOS refuses.
    const char* output_name;
    uint32_t plain_size;
    bool checksum_matches;
    // The squeezer wrote what ours writes, then this many bytes of padding;
    // -1 when another squeezer made the file.
    int padding;
};

class EraFiles : public ::testing::TestWithParam<EraCase> {};

TEST_P(EraFiles, DecodeAndSqueezeAlike) {
    const EraCase& c = GetParam();
    SKIP_WITHOUT_ERA_FIXTURE(c.file);
    std::string path = test_support::era_fixture(c.file);
    std::string squeezed = testing::read_host_file(path);
    testing::Unsqueezed u = testing::unsqueeze_bytes(squeezed);
    ASSERT_EQ(u.outcome.header, HeaderStatus::kOk);
    EXPECT_EQ(u.stored_name, c.stored_name);
    EXPECT_EQ(u.output_name, c.output_name);
    EXPECT_EQ(u.outcome.size, c.plain_size);
    EXPECT_EQ(u.outcome.checksum_matches, c.checksum_matches);
    EXPECT_TRUE(testing::unsqueeze_bytes(squeezed, true).bytes == u.bytes);
    if (c.padding < 0) return;
    std::string again = testing::squeeze_bytes(u.bytes, c.stored_name).bytes;
    ASSERT_EQ(again.size() + c.padding, squeezed.size());
    EXPECT_TRUE(squeezed.compare(0, again.size(), again) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EraFiles,
    ::testing::Values(EraCase{"PWCOMNDS.IQF", "PWCOMNDS.INF", "PWCOMNDS.INF", 5760, true, 56},
                      EraCase{"CHAIN.DQC", "CHAIN.DOC", "CHAIN.DOC", 11136, true, 105},
                      EraCase{"Z-NEWS.4Q3", "Z-NEWS.403", "Z-NEWS.403", 20736, true, 61},
                      EraCase{"KMD.HQP", "KMD.HLP", "KMD.HLP", 9728, true, -1},
                      EraCase{"SENDOUT8.AQM", "SENDOUT8.ASM", "SENDOUT8.ASM", 13123, false, -1},
                      EraCase{"B3CMP1.IQS", "B3CM+1.INS", "B3CM_1.INS", 4352, true, -1},
                      EraCase{"DPINST.MQC",
                              "DPINST.M\xC1"
                              "C",
                              "DPINST.MAC", 2176, true, -1}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace filecaddy::squeeze
