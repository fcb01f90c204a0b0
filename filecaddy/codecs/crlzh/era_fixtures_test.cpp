// era_fixtures_test.cpp -- real CrLZH files of the time, one of each
// version: they expand to the plain sizes they were made from with good
// checksums, their stored names keep the comment that follows the name, and the fast decoder, the
// reference decoder and the fast decoder handing out a few bytes at a time give the same bytes.
#include "tests/support/era_fixtures.h"

#include <gtest/gtest.h>

#include <string>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/testing/crlzh_testing.h"

namespace filecaddy::crlzh {
namespace {

struct EraCase {
    const char* file;
    std::string stored_name;
    const char* output_name;
    Version version;
    uint32_t plain_size;
    uint16_t checksum;
    // The plain text begins so.
    const char* opening;
};

const EraCase kEraCases[] = {
    {"QTZP.DYC", "QTZP.DOC", "QTZP.DOC", Version::k1, 512, 0x9DBA,
     "These two files: ZSM and ZPATCH are needed to apply QTERM patches (such\r\n"},
    {"COCONUT.TYT", "COCONUT.TXT[ZNODE #12 203 665-1100]", "COCONUT.TXT", Version::k2, 1024, 0x4528,
     "\r\n                         The COCONUT Problem\r\n\r\nFive missionaries"},
};

TEST(EraFiles, ExpandWithGoodChecksumsAlikeInEveryDecoder) {
    for (const EraCase& c : kEraCases) {
        SCOPED_TRACE(c.file);
        if (!test_support::era_fixture_present(c.file)) continue;
        std::string file = squeeze::testing::read_host_file(test_support::era_fixture(c.file));
        testing::Expanded fast = testing::expand_file(file);
        ASSERT_EQ(fast.header, codecs::HeaderStatus::kOk);
        EXPECT_EQ(fast.stored_name, c.stored_name);
        EXPECT_EQ(fast.output_name, c.output_name);
        EXPECT_EQ(fast.version, c.version);
        EXPECT_EQ(fast.result.size, c.plain_size);
        EXPECT_EQ(fast.bytes.size(), c.plain_size);
        EXPECT_EQ(fast.result.checksum, c.checksum);
        EXPECT_TRUE(fast.result.checksum_matches);
        EXPECT_EQ(fast.bytes.rfind(c.opening, 0), 0u);

        testing::Expanded reference = testing::expand_file_by_reference(file);
        EXPECT_TRUE(reference.bytes == fast.bytes);
        EXPECT_TRUE(reference.result.checksum_matches);
        for (uint32_t room : {1u, 7u, 61u, 1000u}) {
            testing::Expanded pieces = testing::expand_file_in_pieces(file, room);
            EXPECT_TRUE(pieces.bytes == fast.bytes) << room;
            EXPECT_TRUE(pieces.result.checksum_matches) << room;
        }
    }
}

}  // namespace
}  // namespace filecaddy::crlzh
