// decoder_test.cpp -- CrLZH files made step by step and whole, damaged and
// hostile: the fast decoder gives the bytes the steps stand for, alike with
// the reference decoder and when it hands out a few bytes at a time, and a
// damaged file ends with what decoded and a checksum that does not match.
#include "filecaddy/codecs/crlzh/decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/testing/crlzh_testing.h"
#include "filecaddy/testing/memory_stream.h"

namespace filecaddy::crlzh {
namespace {

using codecs::HeaderStatus;
using testing::Expanded;
using testing::FileWriter;

// `file` expanded by the entry, checked against the reference decoder and
// against the fast decoder handing out a few bytes at a time.
Expanded expand_alike(const std::string& file) {
    Expanded fast = testing::expand_file(file);
    Expanded slow = testing::expand_file_by_reference(file);
    EXPECT_EQ(fast.header, slow.header);
    EXPECT_TRUE(fast.bytes == slow.bytes);
    EXPECT_EQ(fast.result.size, slow.result.size);
    EXPECT_EQ(fast.result.checksum, slow.result.checksum);
    EXPECT_EQ(fast.result.checksum_matches, slow.result.checksum_matches);
    EXPECT_EQ(fast.result.damaged, slow.result.damaged);
    for (uint32_t room : {1u, 59u, 4097u}) {
        Expanded pieces = testing::expand_file_in_pieces(file, room);
        EXPECT_TRUE(pieces.bytes == fast.bytes) << room;
        EXPECT_EQ(pieces.result.checksum_matches, fast.result.checksum_matches) << room;
    }
    return fast;
}

const Version kVersions[] = {Version::k1, Version::k2};

struct StepsCase {
    const char* label;
    std::function<void(FileWriter&, int history)> steps;
};

const StepsCase kStepsCases[] = {
    {"nothing", [](FileWriter&, int) {}},
    {"every byte value",
     [](FileWriter& w, int) {
         for (int b = 0; b < 256; ++b)
             w.byte(static_cast<uint8_t>(b));
     }},
    {"copies of every length from the blanks before the data",
     [](FileWriter& w, int history) {
         for (int length = kShortestCopy; length <= kLongestCopy; ++length)
             w.copy(length, history);
     }},
    {"every high code and the lowest and highest low bits",
     [](FileWriter& w, int history) {
         std::string text = squeeze::testing::random_bytes(5000, 3);
         for (char c : text)
             w.byte(static_cast<uint8_t>(c));
         int low = history / 64;
         for (int high = 0; high < 64; ++high) {
             w.copy(kLongestCopy, high * low + 1);
             w.copy(kShortestCopy, high * low + low);
         }
     }},
    {"copies that overlap what they write",
     [](FileWriter& w, int) {
         w.byte('a');
         w.byte('b');
         for (int distance : {1, 2, 3, 7, 8, 9, 16})
             w.copy(kLongestCopy, distance);
         w.copy(9, 9);
     }},
};

TEST(Steps, DecodeToTheirBytesInBothVersions) {
    for (Version version : kVersions) {
        for (const StepsCase& c : kStepsCases) {
            SCOPED_TRACE(c.label);
            FileWriter writer(version, "STEPS.TXT");
            c.steps(writer, static_cast<int>(history_bytes(version)));
            std::string file = writer.finish();
            Expanded e = expand_alike(file);
            ASSERT_EQ(e.header, HeaderStatus::kOk);
            EXPECT_EQ(e.version, version);
            EXPECT_TRUE(e.bytes == writer.plain());
            EXPECT_TRUE(e.result.checksum_matches);
            EXPECT_FALSE(e.result.write_failed);
        }
    }
}

// Long files take the tree past its rebuilds (text of 300,000 bytes codes
// about 70,000 steps; random bytes are all plain bytes), and through many
// moves of the history.
TEST(WholeFiles, ExpandToWhatWasWritten) {
    struct Case {
        const char* label;
        std::string plain;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"text", squeeze::testing::text_like(300000, 4)},
        {"random", squeeze::testing::random_bytes(70000, 9)},
        {"one byte repeated", std::string(100000, 'z')},
    };
    for (Version version : kVersions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            Expanded e = expand_alike(testing::crlzh_file(c.plain, version));
            EXPECT_TRUE(e.bytes == c.plain);
            EXPECT_EQ(e.result.size, c.plain.size());
            EXPECT_TRUE(e.result.checksum_matches);
        }
    }
}

// The fast decoder moves a node to the last node of its frequency, which is
// the rule only while the frequencies stay in order: they do through every
// symbol and every rebuild.
TEST(Tree, FrequenciesStayInOrderThroughRebuilds) {
    testing::ReferenceTree tree;
    std::mt19937 random(5);
    std::geometric_distribution<int> skewed(0.05);
    for (int i = 0; i < 100000; ++i) {
        tree.add(skewed(random) % kSymbolCount);
        ASSERT_TRUE(tree.ordered()) << i;
    }
}

// A file of `plain` as plain bytes, storing `checksum`.
std::string plain_bytes_file(Version version, const std::string& plain, int checksum = -1,
                             uint8_t error_detection = 0, bool pad = true) {
    FileWriter writer(version, "F.TXT", error_detection);
    for (char c : plain)
        writer.byte(static_cast<uint8_t>(c));
    return writer.finish(checksum, pad);
}

TEST(DamagedFiles, EndWithWhatDecodedAndABadChecksum) {
    const std::string plain = squeeze::testing::text_like(3000, 2);
    uint16_t sum = 0;
    for (char c : plain)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    // Where the first half of the plain bytes ends in the coded file.
    const size_t half = plain.size() / 2;
    FileWriter first_half(Version::k2, "F.TXT");
    for (size_t i = 0; i < half; ++i)
        first_half.byte(static_cast<uint8_t>(plain[i]));
    const size_t half_coded = first_half.unfinished().size();
    std::string with_sum = plain_bytes_file(Version::k1, plain, -1, 0, false);

    struct Case {
        const char* label;
        std::string file;
        size_t whole_bytes;  // the plain bytes that must come out first
        bool matches;
        bool damaged;  // the input ends before the end code
    } cases[] = {
        {"another sum stored", plain_bytes_file(Version::k1, plain, sum ^ 0x0100), plain.size(),
         false, false},
        {"cut inside the data", plain_bytes_file(Version::k2, plain).substr(0, half_coded), half,
         false, true},
        {"cut inside the stored sum", with_sum.substr(0, with_sum.size() - 1), plain.size(), false,
         false},
        {"other bytes than filler after the sum", with_sum + "more\x01\x02", plain.size(), true,
         false},
        // A file of another error-detection type stores no sum that could
        // be compared: its data ending at the end code is all there is.
        {"another error-detection type", plain_bytes_file(Version::k2, plain, 0x1234, 1),
         plain.size(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Expanded e = expand_alike(c.file);
        ASSERT_EQ(e.header, HeaderStatus::kOk);
        EXPECT_EQ(e.bytes.compare(0, c.whole_bytes, plain, 0, c.whole_bytes), 0);
        EXPECT_EQ(e.result.checksum_matches, c.matches);
        EXPECT_EQ(e.result.damaged, c.damaged);
        if (c.matches) {
            EXPECT_TRUE(e.bytes == plain);
        }
    }
}

TEST(Headers, HostileOrOddHeadersEndWithAStatus) {
    // The data of an empty file: the end code and the sum.
    const std::string empty_data = FileWriter(Version::k2, "").finish().substr(2 + 1 + 4);
    struct Case {
        const char* label;
        std::string name;
        int revision;
        HeaderStatus status;
        const char* output_name;
    } cases[] = {
        {"an empty name", "", 0x20, HeaderStatus::kNoUsableName, ""},
        {"a path that ends in a separator", "A:\\DIR\\", 0x20, HeaderStatus::kNoUsableName, ""},
        {"a revision of no known coding", "NAME.TXT", 0x30, HeaderStatus::kBadHeader, "NAME.TXT"},
        {"revision 0", "NAME.TXT", 0x00, HeaderStatus::kBadHeader, "NAME.TXT"},
        {"a path", "..\\..\\AUTOEXEC.BAT", 0x20, HeaderStatus::kOk, "AUTOEXEC.BAT"},
        {"a device", "con.txt", 0x20, HeaderStatus::kOk, "CON_.TXT"},
        {"a comment longer than the name field kept", "LONG.TXT[" + std::string(200, 'c') + "]",
         0x20, HeaderStatus::kOk, "LONG.TXT"},
        {"a late revision of version 1", "NAME.TXT", 0x1F, HeaderStatus::kOk, "NAME.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = "\x76\xFD" + c.name;
        file.push_back('\0');
        file += {static_cast<char>(c.revision), static_cast<char>(c.revision), 0, 5};
        Expanded e = testing::expand_file(file + empty_data);
        EXPECT_EQ(e.header, c.status);
        EXPECT_EQ(e.output_name, c.output_name);
        if (c.status != HeaderStatus::kOk) continue;
        EXPECT_EQ(e.stored_name, c.name.substr(0, codecs::kKeptNameBytes - 1));
        EXPECT_TRUE(e.result.checksum_matches);
        EXPECT_EQ(e.result.size, 0u);
    }

    // Cut short before the name ends, or inside the four bytes after it.
    std::string named = FileWriter(Version::k2, "NAME.TXT").unfinished();
    for (size_t length : {size_t{1}, size_t{2}, size_t{6}, named.size() - 4, named.size() - 1}) {
        EXPECT_EQ(
            testing::expand_file(named.substr(0, length)).header,
            length < named.size() - 4 ? HeaderStatus::kNotCompressed : HeaderStatus::kBadHeader)
            << length;
    }
}

// Any bytes after a good header decode to something, alike in every
// decoder: there are no codes that do not exist, only a sum or an end that
// does not come.
TEST(HostileData, RandomBytesDecodeAlike) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        Version version = kVersions[round % 2];
        std::string file = FileWriter(version, "R.BIN").unfinished();
        size_t size = std::uniform_int_distribution<size_t>(0, 20000)(random);
        for (size_t i = 0; i < size; ++i)
            file.push_back(static_cast<char>(random()));
        Expanded e = expand_alike(file);
        ASSERT_EQ(e.header, HeaderStatus::kOk) << round;
    }
}

// The output on a disk that fills, and the input as a disk gives it: short
// reads anywhere change nothing, a failed read is no end of the data.
TEST(FaultyFiles, FullDiskShortAndFailedReads) {
    const std::string plain = squeeze::testing::text_like(60000, 8);
    const std::string file = testing::crlzh_file(plain, Version::k1);
    uint8_t work_area[2 * kBlockSize];
    static codecs::ExpandWork work;
    struct Case {
        const char* label;
        size_t longest_read;
        int failing_read;
        size_t capacity;
    } cases[] = {
        {"reads of one byte", 1, 0, SIZE_MAX},
        {"reads of seven bytes", 7, 0, SIZE_MAX},
        {"the second read fails", SIZE_MAX, 2, SIZE_MAX},
        {"the disk fills", SIZE_MAX, 0, 25000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        squeeze::MemoryInput input(file);
        input.longest_read = c.longest_read;
        input.failing_read = c.failing_read;
        BlockReader reader;
        reader.start(input, work_area);
        ASSERT_EQ(codecs::read_stream_header(work, reader), HeaderStatus::kOk);
        squeeze::MemoryOutput output;
        output.capacity = c.capacity;
        BlockWriter writer;
        writer.start(output, work_area + kBlockSize);
        codecs::ExpandResult result = codecs::expand_data(work, reader, writer);
        bool written = writer.flush();
        bool whole = c.failing_read == 0 && c.capacity == SIZE_MAX;
        EXPECT_EQ(reader.failed, c.failing_read != 0);
        EXPECT_EQ(result.write_failed, c.capacity != SIZE_MAX);
        EXPECT_EQ(result.checksum_matches, whole);
        if (whole) {
            EXPECT_TRUE(written && output.bytes == plain);
        }
        if (c.capacity != SIZE_MAX) {
            EXPECT_TRUE(output.bytes == plain.substr(0, c.capacity));
        }
    }
}

}  // namespace
}  // namespace filecaddy::crlzh
