// decoder_test.cpp -- the decoder refuses broken or hostile heads and decodes the corner cases of
// the data the same way in its fast and its reference form.
#include "filecaddy/codecs/squeeze/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

using testing::bytes_of;
using testing::squeezed_file;
using testing::unsqueeze_bytes;

constexpr int E = kEndSymbol;

// The offset by one keeps symbol 0 apart from node 0: a child of 0 or more is a node, a negative
// one a symbol, so leaf(0) is -1 and leaf('A') is -66. The decoder undoes it with -(child + 1).
int leaf(int symbol) {
    return -(symbol + 1);
}

// A squeezed file whose tree is complete with symbols.size() leaves (a power
// of two), holding the codes of `sequence` as data.
std::string balanced_file(const std::vector<int>& symbols, const std::vector<int>& sequence,
                          uint16_t checksum = 0) {
    // The tree is laid out as a heap: node i has its children at positions 2i + 1 and 2i + 2,
    // positions below `inner` are nodes and the rest are leaves in the order of `symbols`. Four
    // symbols give three nodes, with the leaves at positions 3 to 6. A count that is no power of
    // two would give codes of unequal length.
    int leaves = static_cast<int>(symbols.size());
    int inner = leaves - 1;
    std::vector<std::pair<int, int>> nodes;
    auto child = [&](int position) {
        return position < inner ? position : leaf(symbols[position - inner]);
    };
    for (int i = 0; i < inner; ++i)
        nodes.push_back({child(2 * i + 1), child(2 * i + 2)});
    std::vector<int> bits;
    for (int symbol : sequence) {
        // Each symbol of `sequence` must occur in `symbols`; for one that does not, the search
        // gives a position past the last leaf and the bits lead to some other code.
        int position = inner + static_cast<int>(std::find(symbols.begin(), symbols.end(), symbol) -
                                                symbols.begin());
        std::vector<int> path;
        // Climbs from the leaf to the root, so the bits come out last first and are inserted in
        // reverse. An even position is a right child, bit 1. With four symbols the third is at
        // position 5: it gives 0, its parent at position 2 gives 1, and the code is 1 then 0.
        for (; position > 0; position = (position - 1) / 2)
            path.push_back(position % 2 == 0);
        bits.insert(bits.end(), path.rbegin(), path.rend());
    }
    // The last byte is filled up with zero bits, which the decoder reads as data when no end
    // symbol comes before them. A case without an end must therefore leave fewer of them than a
    // code is long.
    std::string data((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i) {
        // The first bit goes into the lowest bit of a byte, the order in which the decoder takes
        // them.
        if (bits[i]) data[i / 8] = static_cast<char>(data[i / 8] | (1 << (i % 8)));
    }
    return squeezed_file(checksum, "OUT.TXT", nodes, data);
}

struct HeaderCase {
    // Becomes part of the test's name, so it must be unique within its suite and hold only what a
    // C++ identifier may.
    const char* label;
    std::string file;
    HeaderStatus status;
};

class Heads : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Heads, AreJudgedSo) {
    EXPECT_EQ(unsqueeze_bytes(GetParam().file).outcome.header, GetParam().status);
}

// Both children are end symbols, so no node refers to another and the nodes are valid whatever
// their number. That leaves the count as the only thing the head can be refused for.
std::vector<std::pair<int, int>> end_nodes(int count) {
    return std::vector<std::pair<int, int>>(count, {leaf(E), leaf(E)});
}

// The cases stand in pairs on either side of a limit: the name with its NUL must fit in 64 bytes,
// at most 256 nodes are taken, and a child must be below the node count. A head cut off before the
// name's NUL is not a squeezed file at all, while one cut off after it has a bad tree.
INSTANTIATE_TEST_SUITE_P(
    Checks, Heads,
    ::testing::Values(
        HeaderCase{"WrongSignature", "MZ" + std::string(20, 'x'), HeaderStatus::kNotSqueezed},
        HeaderCase{"SignatureBytesSwapped", bytes_of({0xFF, 0x76, 0, 0, 'A', 0, 0, 0}),
                   HeaderStatus::kNotSqueezed},
        HeaderCase{"OneByteFile", bytes_of({0x76}), HeaderStatus::kNotSqueezed},
        HeaderCase{"EmptyFile", "", HeaderStatus::kNotSqueezed},
        HeaderCase{"NameWithoutItsNul", bytes_of({0x76, 0xFF, 0, 0, 'A', 'B'}),
                   HeaderStatus::kNotSqueezed},
        HeaderCase{"NameOf63Characters", squeezed_file(0, std::string(63, 'N'), {}, ""),
                   HeaderStatus::kOk},
        HeaderCase{"NameOf64Characters", squeezed_file(0, std::string(64, 'N'), {}, ""),
                   HeaderStatus::kNotSqueezed},
        HeaderCase{"NameThatIsOnlyAPath", squeezed_file(0, "..\\..\\", {}, ""),
                   HeaderStatus::kNoUsableName},
        HeaderCase{"NameOfDotsAlone", squeezed_file(0, "..", {}, ""), HeaderStatus::kNoUsableName},
        HeaderCase{"NoNodes", squeezed_file(0, "A.TXT", {}, ""), HeaderStatus::kOk},
        HeaderCase{"NodeCountMissing", bytes_of({0x76, 0xFF, 0, 0, 'A', 0}),
                   HeaderStatus::kBadTree},
        HeaderCase{"NodeCount256", squeezed_file(0, "A.TXT", end_nodes(256), ""),
                   HeaderStatus::kOk},
        HeaderCase{"NodeCount257", squeezed_file(0, "A.TXT", end_nodes(257), ""),
                   HeaderStatus::kBadTree},
        HeaderCase{"NegativeNodeCount", squeezed_file(0, "A.TXT", {}, "", -1),
                   HeaderStatus::kBadTree},
        HeaderCase{"FileEndsInsideTheTree", squeezed_file(0, "A.TXT", end_nodes(1), "", 2),
                   HeaderStatus::kBadTree},
        HeaderCase{"ChildPastTheLastNode", squeezed_file(0, "A.TXT", {{1, leaf(E)}}, ""),
                   HeaderStatus::kBadTree},
        HeaderCase{"ChildPastTheEndSymbol", squeezed_file(0, "A.TXT", {{leaf(257), leaf(E)}}, ""),
                   HeaderStatus::kBadTree},
        HeaderCase{"LastNodeAndEndSymbolAreInside",
                   squeezed_file(0, "A.TXT", {{1, leaf(E)}, {leaf(0), leaf(E)}}, ""),
                   HeaderStatus::kOk}),
    [](const auto& info) { return std::string(info.param.label); });

struct DataCase {
    const char* label;
    std::string file;
    std::string plain;
};

class DataEdges : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataEdges, DecodeToTheseBytesInBothDecoders) {
    for (bool reference : {false, true}) {
        testing::Unsqueezed u = unsqueeze_bytes(GetParam().file, reference);
        // Stops the test here, since the bytes and the size say something about the decoder only
        // after a good head.
        ASSERT_EQ(u.outcome.header, HeaderStatus::kOk);
        EXPECT_EQ(u.bytes, GetParam().plain) << (reference ? "reference" : "fast");
        // The size is the decoder's own count, kept apart from the bytes that reached the output,
        // so both are checked.
        EXPECT_EQ(u.outcome.size, GetParam().plain.size());
    }
}

const std::string kMarker = bytes_of({0x90});

// A count n after the marker stands for n bytes in all, the one already written included: 255
// after 'A' adds 254, and 5 at the very start adds four zeros. A literal 0x90 does not become the
// byte to repeat, so 'A', marker, 0, marker, 3 gives 'A', 0x90, 'A', 'A'. In InputEndsInsideACode
// two codes of three bits leave two padding bits, too few for a third.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataEdges,
    ::testing::Values(
        DataCase{"MarkerZeroIsALiteral90", balanced_file({'A', 0x90, 0, E}, {'A', 0x90, 0, E}),
                 "A" + kMarker},
        DataCase{"MarkerZeroKeepsTheByteBefore",
                 balanced_file({'A', 0x90, 0, 3, E, 'B', 'C', 'D'}, {'A', 0x90, 0, 0x90, 3, E}),
                 "A" + kMarker + "AA"},
        DataCase{"CountOneGivesOneCopy", balanced_file({'A', 0x90, 1, E}, {'A', 0x90, 1, E}), "AA"},
        DataCase{"Count255", balanced_file({'A', 0x90, 255, E}, {'A', 0x90, 255, E}),
                 std::string(255, 'A')},
        DataCase{"RepeatBeforeAnyByteRepeatsZero", balanced_file({0x90, 5, E, 'A'}, {0x90, 5, E}),
                 std::string(4, '\0')},
        DataCase{"MarkerFollowedByTheEnd",
                 balanced_file({'A', 0x90, E, 'B'}, {'A', 0x90, E, 'B', 'B'}), "A"},
        DataCase{"DataAfterTheEndIsNotRead",
                 balanced_file({'A', 'B', E, 'C'}, {'A', E, 'B', 'B', 'C'}), "A"},
        DataCase{"NoEndCode", balanced_file({'A', 'B', 'C', 'D'}, {'A', 'B', 'C', 'D'}), "ABCD"},
        DataCase{"InputEndsInsideACode",
                 balanced_file({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, {'B', 'C'}), "BC"},
        DataCase{"MarkerCountCutOffByTheInput",
                 balanced_file({'A', 'B', 'C', 'D', 0x90, 'F', 'G', 'H'}, {'B', 0x90}), "B"},
        DataCase{"NoNodesButData", squeezed_file(0, "E.TXT", {}, "\xFF\xFF"), ""},
        DataCase{"ATreeThatLoopsEndsWithTheInput",
                 squeezed_file(0, "L.TXT", {{0, 1}, {0, leaf('x')}}, std::string(64, '\0')), ""},
        DataCase{"CodesLongerThanTheLookup",
                 // A chain: symbol k has k + 1 bits (k ones and a zero), up to 20.
                 [] {
                     // Node k has the symbol 'a' + k on bit 0 and the next node on bit 1; the node
                     // added after the loop closes the chain with 'u' and the end.
                     std::vector<std::pair<int, int>> chain;
                     for (int k = 0; k < 20; ++k)
                         chain.push_back({leaf('a' + k), k + 1});
                     chain.push_back({leaf('u'), leaf(E)});
                     // 'a'..'t' and 'u' (21 ones and a zero), then the end (21 ones).
                     std::string bits;
                     // The codes are 1, 6, 14, 20 and 21 bits long. The first two lie within
                     // kFirstCodeBits and come straight from the table; the other three go on bit
                     // by bit from the node that the table names after 11 ones.
                     for (int k : {0, 5, 13, 19, 20})
                         bits += std::string(k, '1') + "0";
                     bits += std::string(21, '1');
                     std::string data((bits.size() + 7) / 8, '\0');
                     for (size_t i = 0; i < bits.size(); ++i) {
                         if (bits[i] == '1') data[i / 8] |= static_cast<char>(1 << (i % 8));
                     }
                     return squeezed_file(0, "C.TXT", chain, data);
                 }(),
                 "afntu"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Checksum, AMismatchIsReportedAndTheBytesAreKept) {
    std::string file = balanced_file({'A', 'B', E, 'C'}, {'A', 'B', E}, 0x1234);
    for (bool reference : {false, true}) {
        testing::Unsqueezed u = unsqueeze_bytes(file, reference);
        EXPECT_FALSE(u.outcome.checksum_matches);
        // The stored sum is 0x1234 and the bytes add up to 65 + 66 = 131. The outcome carries the
        // computed sum, not the stored one.
        EXPECT_EQ(u.outcome.checksum, 'A' + 'B');
        EXPECT_EQ(u.bytes, "AB");
    }
}

TEST(Checksum, WrapsAtSixteenBits) {
    // The bytes add up to 255000, which leaves 58392 in sixteen bits. The decoder adds in 32 bits
    // and cuts the sum only when it returns, which gives the same low bits.
    std::string plain(1000, '\xFF');
    testing::Squeezed s = testing::squeeze_bytes(plain);
    testing::Unsqueezed u = unsqueeze_bytes(s.bytes);
    EXPECT_EQ(u.outcome.checksum, static_cast<uint16_t>(1000 * 255));
    EXPECT_TRUE(u.outcome.checksum_matches);
}

TEST(Writes, AShortWriteStopsTheDecoder) {
    std::string squeezed = testing::squeeze_bytes(testing::text_like(50000)).bytes;
    // Each capacity is below the size of the plain text, so some write must fall short: the very
    // first one at 0, a later part of the output at the others.
    for (size_t capacity : {size_t{0}, size_t{9999}, size_t{25000}}) {
        MemoryInput input(squeezed);
        MemoryOutput output;
        output.capacity = capacity;
        UnsqueezeOutcome outcome =
            unsqueeze_stream(testing::test_decoder(), input, output, testing::test_buffers());
        EXPECT_TRUE(outcome.write_failed) << capacity;
        // The decoder returns at the first failed write, so the number of writes stays small;
        // going on through the rest of the data would raise it.
        EXPECT_LE(output.writes, 3);
    }
}

// Random trees (loops and unreachable nodes included) over random data: the
// fast decoder gives what the reference gives.
TEST(FastDecoder, AgreesWithTheReferenceOnArbitraryTrees) {
    // The fixed seed and the bare generator, without a library distribution, give the same trees
    // on every platform. A round depends on the draws before it, so one that fails is repeated by
    // running the rounds from the start.
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        int count = 1 + static_cast<int>(random() % 256);
        std::vector<std::pair<int, int>> nodes;
        auto child = [&] {
            // Mostly forward links, as an encoder makes them, sometimes any.
            int kind = static_cast<int>(random() % 8);
            // Three children in eight are symbols, the end among them; the others are any node,
            // the same one or an earlier one included. Each is in range, so the head is accepted,
            // and a loop ends only because the input does.
            if (kind < 3) return leaf(static_cast<int>(random() % 257));
            return static_cast<int>(random() % static_cast<unsigned>(count));
        };
        // The two calls run left to right, as a braced list guarantees, so the draws keep their
        // order.
        for (int k = 0; k < count; ++k)
            nodes.push_back({child(), child()});
        std::string data = testing::random_bytes(random() % 3000, round);
        std::string file = squeezed_file(0, "R.BIN", nodes, data);
        testing::Unsqueezed fast = unsqueeze_bytes(file, false);
        testing::Unsqueezed slow = unsqueeze_bytes(file, true);
        ASSERT_EQ(fast.outcome.header, HeaderStatus::kOk);
        ASSERT_EQ(fast.bytes, slow.bytes) << "round " << round;
        ASSERT_EQ(fast.outcome.checksum, slow.outcome.checksum);
    }
}

// The seeds of the fuzz target and every input that once broke the decoder
// (kept by scripts/fuzz) decode without fault, alike in both
// decoders.
TEST(FuzzFiles, DecodeAlike) {
    std::filesystem::path squeeze = std::filesystem::path(SOURCE_DIR) / "filecaddy/codecs/squeeze";
    int files = 0;
    for (const char* dir : {"fuzz_corpus", "fuzz_regressions"}) {
        // Either folder may be absent; the count at the end fails the test when no file was found
        // at all, as with a wrong SOURCE_DIR.
        if (!std::filesystem::exists(squeeze / dir / "unsqueeze")) continue;
        for (const auto& entry : std::filesystem::directory_iterator(squeeze / dir / "unsqueeze")) {
            std::string file = testing::read_host_file(entry.path().string());
            testing::Unsqueezed fast = unsqueeze_bytes(file, false);
            testing::Unsqueezed slow = unsqueeze_bytes(file, true);
            // The heads are compared with each other and not with kOk, since a file here may well
            // be one whose head is refused.
            EXPECT_EQ(fast.outcome.header, slow.outcome.header) << entry.path();
            EXPECT_EQ(fast.outcome.checksum, slow.outcome.checksum) << entry.path();
            // Comparing inside EXPECT_TRUE keeps a failure from printing both outputs in full.
            EXPECT_TRUE(fast.bytes == slow.bytes) << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace filecaddy::squeeze
