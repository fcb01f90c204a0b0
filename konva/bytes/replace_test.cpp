// Tests of replace: the rules of matching, and matches cut by the end of a
// read unit, against a plain one-pass reference.
#include "konva/bytes/replace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "konva/testing/byte_ops_test_io.h"

namespace konva {
namespace {

using testing_io::MemorySink;
using testing_io::MemorySource;
using testing_io::replace_reference;

// Runs one replace in memory and returns the target. `unit` is the size asked of each read;
// `limit` caps what a read gives, to imitate short reads.
std::string run(const std::string& source, const std::string& old_seq, const std::string& new_seq,
                uint32_t unit = 19999, size_t limit = SIZE_MAX) {
    MemorySource in;
    in.data = source;
    in.limit = limit;
    MemorySink out;
    // Exactly `unit` bytes, the smallest block `run_replace` accepts.
    std::vector<uint8_t> block(unit);
    const auto* o = reinterpret_cast<const uint8_t*>(old_seq.data());
    const auto* n = reinterpret_cast<const uint8_t*>(new_seq.data());
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(run_replace(o, old_seq.size(), n, new_seq.size(), in.source(), out.sink(),
                          block.data(), unit),
              StreamResult::kDone);
    return out.data;
}

// The fields are std::string so that sequences may hold zero bytes; their lengths come from
// size(), not from a terminator.
struct ReplaceCase {
    const char* name;
    std::string source, old_seq, new_seq, expected;
};

// The strings with zero bytes are built with an explicit length, as a bare literal would end at
// its first zero. In thirty_bytes, 61 q's hold two matches of 30 and leave one q over.
const ReplaceCase kCases[] = {
    {"crlf_to_lf", "one\r\ntwo\r\n\r\nx\r", "\r\n", "\n", "one\ntwo\n\nx\r"},
    {"no_overlap_three", "aaa", "aa", "b", "ba"},
    {"no_overlap_four", "aaaa", "aa", "b", "bb"},
    {"written_bytes_not_rescanned", "aab", "ab", "a", "aa"},
    {"empty_new_deletes", "xABxABABy", "AB", "", "xxy"},
    {"longer_new", "a.b.c", ".", "--", "a--b--c"},
    {"match_at_end", "xyzabc", "abc", "!", "xyz!"},
    {"partial_match_at_end_kept", "xyzab", "abc", "!", "xyzab"},
    {"source_shorter_than_old", "ab", "abc", "!", "ab"},
    {"empty_source", "", "ab", "x", ""},
    {"empty_old_copies", "abc\r\n", "", "zz", "abc\r\n"},
    {"binary_with_zero_bytes", std::string("\0\0\1\0", 4), std::string("\0\1", 2), "Z",
     std::string("\0Z\0", 3)},
    {"high_bytes", "\x8d\n\x8d\n", "\x8d", "\r", "\r\n\r\n"},
    {"thirty_bytes", "<" + std::string(30, 'q') + std::string(31, 'q') + ">", std::string(30, 'q'),
     "Q", "<QQq>"},
};

class ReplaceRules : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceRules, GivesTheTarget) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(run(c.source, c.old_seq, c.new_seq), c.expected);
    // Holds the reference to the same literal results, because the random test below relies on it
    // alone.
    EXPECT_EQ(replace_reference(c.source, c.old_seq, c.new_seq), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, ReplaceRules, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replace, PairSplitBetweenTwoUnitsOfTheRealSize) {
    // The carriage return is the last byte of the first 19999-byte unit, its
    // line feed the first of the next.
    std::string source(19998, 'x');
    // The x's fill offsets 0 to 19997, so the carriage return at 19998 ends the first unit. It has
    // to be carried over to the front of the block to meet its line feed.
    source += "\r\n";
    source += "tail\r\n";
    const std::string target = run(source, "\r\n", "\n");
    EXPECT_EQ(target, std::string(19998, 'x') + "\ntail\n");
}

TEST(Replace, AgreesWithReferenceForEveryUnitSizeAndShortReads) {
    // A small alphabet makes partial and repeated matches common.
    std::mt19937 random(7);
    // The fixed seed gives the same source on each run, so a failure can be repeated.
    std::string source;
    for (int i = 0; i < 3000; ++i)
        source += "ab\r\n"[random() % 4];
    const std::vector<std::pair<std::string, std::string>> sequences = {
        {"\r\n", "\n"}, {"a", ""},     {"aa", "b"},      {"aba", "abab"},
        {"ab\r\n", ""}, {"bbbb", "X"}, {"a\r\na", "--"}, {std::string(30, 'a'), "y"},
    };
    for (const auto& [old_seq, new_seq] : sequences) {
        const std::string want = replace_reference(source, old_seq, new_seq);
        // Starts at the old length plus one because `unit` must be larger than the old sequence.
        // Changing the unit moves the cuts to other places in the matches.
        for (uint32_t unit = static_cast<uint32_t>(old_seq.size()) + 1; unit < 70; unit += 3) {
            ASSERT_EQ(run(source, old_seq, new_seq, unit), want)
                << "old " << old_seq.size() << " unit " << unit;
        }
        // A 30-byte sequence now spans at least five reads. A read shorter than asked must not be
        // taken for the end of the source; only an empty one is.
        ASSERT_EQ(run(source, old_seq, new_seq, 19999, 7), want) << "reads of 7 bytes";
    }
}

// The output is written once it holds 24970 bytes, first reached here after 833 matches, or 24990
// bytes. The whole source fits in one unit, so the writes must happen in the middle of it.
TEST(Replace, LargeOutputPassesThroughTheOutputBuffer) {
    // Every byte grows to 30: the output buffer fills many times in a unit.
    const std::string source(5000, 'k');
    const std::string target = run(source, "k", std::string(30, 'K'));
    EXPECT_EQ(target, std::string(150000, 'K'));
}

TEST(Replace, FullDiskFailsTheWrite) {
    MemorySource in;
    in.data.assign(60000, 'x');
    MemorySink out;
    out.room = 30000;
    std::vector<uint8_t> block(19999);
    // The old sequence does not occur in the source, so the target would be a plain copy of 60000
    // bytes, twice the room.
    const uint8_t old_seq[] = {'y'};
    EXPECT_EQ(run_replace(old_seq, 1, old_seq, 1, in.source(), out.sink(), block.data(), 19999),
              StreamResult::kWriteFailed);
    // The part that fitted stays in the sink, and nothing is added after the short write.
    EXPECT_EQ(out.data.size(), 30000u);
}

}  // namespace
}  // namespace konva
