// encoder_test.cpp -- the squeeze encoder writes the exact bytes the format's
// worked examples give, codes runs and 0x90 as the repeat coding says, and
// keeps every code within 16 bits.
#include "filecaddy/codecs/squeeze/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

using testing::bytes_of;
using testing::interleaved;
using testing::squeeze_bytes;

// One worked example: the input, the stored name and the whole squeezed file it must give. The
// fields are std::string and not C strings because squeezed bytes hold zeros.
struct GoldenCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within the suite.
    const char* label;
    std::string plain;
    std::string name;
    std::string squeezed;
};

class GoldenBytes : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBytes, EncoderWritesExactlyTheseBytesAndTheyDecodeBack) {
    const GoldenCase& c = GetParam();
    testing::Squeezed s = squeeze_bytes(c.plain, c.name);
    ASSERT_EQ(s.result, SqueezeResult::kDone);
    EXPECT_EQ(s.bytes, c.squeezed);
    // Decodes the expected bytes, not s.bytes, so the decoder is held to the example on its own
    // even when the comparison above has failed.
    testing::Unsqueezed u = testing::unsqueeze_bytes(c.squeezed);
    ASSERT_EQ(u.outcome.header, HeaderStatus::kOk);
    EXPECT_TRUE(u.outcome.checksum_matches);
    EXPECT_EQ(u.bytes, c.plain);
}

// Words are stored low byte first. After the signature come the checksum 0x0041, the name with its
// zero and a node count of 1. The node's children are -(0x41 + 1) = -66, stored as BE FF, and
// -(256 + 1) = -257, stored as FF FE. The data is bit 0 for 'A' and then bit 1 for the end, which
// makes 0x02.
const std::string kAtxt = bytes_of({0x76, 0xFF, 0x41, 0x00, 'A', '.', 'T', 'X', 'T', 0x00, 0x01,
                                    0x00, 0xBE, 0xFF, 0xFF, 0xFE, 0x02});

// In FourEqualBytes the checksum is 4 * 0x41 = 0x0104, and four symbols of weight 1 make a tree of
// three nodes with codes of two bits each. Lowest bit first, 0x41 has the value 0, 0x90 has 2, the
// count 4 has 1 and the end has 3, so the data byte is 0 + (2 << 2) + (1 << 4) + (3 << 6) = 0xD8.
INSTANTIATE_TEST_SUITE_P(
    Examples, GoldenBytes,
    ::testing::Values(
        // One node: 0x41 on bit 0 (the lower symbol wins the tie), the end on bit 1.
        GoldenCase{"OneByte", "A", "A.TXT", kAtxt},
        // Only the end symbol: no nodes, no data.
        GoldenCase{"Empty", "", "E.TXT",
                   bytes_of({0x76, 0xFF, 0, 0, 'E', '.', 'T', 'X', 'T', 0, 0, 0})},
        // 0x41 0x90 4 end, in one data byte.
        GoldenCase{
            "FourEqualBytes", "AAAA", "R.TXT",
            bytes_of({0x76, 0xFF, 0x04, 0x01, 'R',  '.',  'T',  'X',  'T',  0,    0x03, 0x00, 0x01,
                      0x00, 0x02, 0x00, 0xBE, 0xFF, 0x6F, 0xFF, 0xFB, 0xFF, 0xFF, 0xFE, 0xD8})},
        // The drive and colon in front of the name are not stored.
        GoldenCase{"DriveLetterDropped", "A", "B:A.TXT", kAtxt}),
    [](const auto& info) { return std::string(info.param.label); });

std::vector<int> symbols_of(const std::string& plain, size_t longest_read = kBlockSize) {
    MemoryInput input(plain);
    input.longest_read = longest_read;
    BlockReader reader;
    reader.start(input, testing::test_buffers().input);
    std::vector<int> symbols;
    // The overload with one callback also breaks stretches of plain bytes into single symbols, so
    // the result does not show how the input was cut into stretches.
    repeat_code(reader, [&symbols](int symbol) {
        symbols.push_back(symbol);
        return true;
    });
    return symbols;
}

struct RepeatCase {
    const char* label;
    std::string plain;
    std::vector<int> symbols;
};

class RepeatCoding : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatCoding, GivesTheseSymbols) {
    EXPECT_EQ(symbols_of(GetParam().plain), GetParam().symbols);
}

// An int like the symbols themselves: the end symbol is 256, which does not fit in a byte.
constexpr int E = kEndSymbol;
const std::string k90 = bytes_of({0x90});

// The long runs test the cut after 255. In Run300 the 256th 'x' is sent afresh and the 45 bytes
// left, itself included, make a second run. In Run257 only two are left, too few for a count, so
// 'x' is sent twice.
INSTANTIATE_TEST_SUITE_P(
    Runs, RepeatCoding,
    ::testing::Values(
        RepeatCase{"Empty", "", {E}}, RepeatCase{"OneByte", "A", {0x41, E}},
        RepeatCase{"TwoDifferent", "AB", {0x41, 0x42, E}},
        RepeatCase{"TwoEqualAreSentTwice", "AA", {0x41, 0x41, E}},
        RepeatCase{"TwoEqualThenOther", "AAB", {0x41, 0x41, 0x42, E}},
        RepeatCase{"ThreeEqual", "AAA", {0x41, 0x90, 3, E}},
        RepeatCase{"FourEqual", "AAAA", {0x41, 0x90, 4, E}},
        RepeatCase{"RunThenOther", "AAAAB", {0x41, 0x90, 4, 0x42, E}},
        RepeatCase{"Run255", std::string(255, 'x'), {'x', 0x90, 255, E}},
        RepeatCase{"Run256", std::string(256, 'x'), {'x', 0x90, 255, 'x', E}},
        RepeatCase{"Run257", std::string(257, 'x'), {'x', 0x90, 255, 'x', 'x', E}},
        RepeatCase{"Run300", std::string(300, 'x'), {'x', 0x90, 255, 'x', 0x90, 45, E}},
        RepeatCase{"ThreeMarkers", k90 + k90 + k90, {0x90, 0, 0x90, 0, 0x90, 0, E}},
        RepeatCase{
            "RunAfterMarkerIsCountedAfresh", "A" + k90 + "AAA", {0x41, 0x90, 0, 0x41, 0x90, 3, E}},
        RepeatCase{"MarkerEndsARun", "AAA" + k90, {0x41, 0x90, 3, 0x90, 0, E}},
        RepeatCase{"RunOfZeros", std::string(5, '\0'), {0, 0x90, 5, E}}),
    [](const auto& info) { return std::string(info.param.label); });

// The repeat coder as a machine of four states (start, char sent, send count,
// send new) that gives one symbol a step, reading the input a byte at a
// time: the readable form that the coder working through blocks must match.
std::vector<int> state_machine_symbols(const std::string& plain) {
    enum class State { kStart, kCharSent, kSendCount, kSendNew } state = State::kStart;
    size_t at = 0;
    // Gives -1 at the end and on every later call. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed and being taken for the end.
    auto read = [&]() { return at < plain.size() ? static_cast<uint8_t>(plain[at++]) : -1; };
    int last = 0;
    int fresh = 0;
    int count = 0;
    std::vector<int> symbols;
    while (true) {
        // Stays negative when a state has nothing to send or sends the -1 of the end; either one
        // leaves the loop.
        int symbol = -1;
        switch (state) {
            case State::kStart:
                state = State::kCharSent;
                last = read();
                symbol = last;
                break;
            case State::kCharSent:
                // A marker in the data was sent on the previous step and now gets its 0. Going
                // back to kStart reads the next byte without comparing it to the marker, so
                // markers never form a run.
                if (last == kRepeatMarker) {
                    state = State::kStart;
                    symbol = 0;
                    break;
                }
                if (last < 0) break;
                count = 1;
                // The read comes before the test of the count, so the byte that stops the loop is
                // always in `fresh`, not lost. It is a different byte, the end, or the 256th equal
                // one, which then starts a new run.
                while ((fresh = read()) == last && count < 255)
                    ++count;
                if (count == 1) {
                    last = fresh;
                    symbol = last;
                } else if (count == 2) {
                    // The first of the two was sent a step earlier. This sends the second, and
                    // kSendNew then sends the byte that followed.
                    state = State::kSendNew;
                    symbol = last;
                } else {
                    // A counted run takes three more steps: the marker, the count and the byte
                    // after it. "AAAB" gives 0x41, then 0x90, 3 and 0x42.
                    state = State::kSendCount;
                    symbol = kRepeatMarker;
                }
                break;
            case State::kSendCount:
                state = State::kSendNew;
                symbol = count;
                break;
            case State::kSendNew:
                state = State::kCharSent;
                // `fresh` may be -1 when the run reached the end of the input; the symbol is then
                // negative and the loop stops.
                last = fresh;
                symbol = last;
                break;
        }
        if (symbol < 0) break;
        symbols.push_back(symbol);
    }
    symbols.push_back(E);
    return symbols;
}

// Runs of every kind (twice, up to past 255, of the marker) placed at random,
// so that many of them cross the edge of a read.
std::string runs_across_reads(uint32_t seed) {
    // The standard fixes the numbers mt19937 gives for a seed, and they are reduced with % and not
    // with a distribution, whose results differ between libraries. The kept outputs further down
    // need the same string everywhere.
    std::mt19937 random(seed);
    const char alphabet[] = {'a', 'b', '\x90', '\0'};
    std::string s;
    while (s.size() < 3 * kBlockSize) {
        char byte = alphabet[random() % 4];
        // One draw in four gives a run of up to 300, which can pass the cut at 255; the others
        // give 1 to 3, around the length where counting starts. Neighbouring draws of the same
        // byte join into a longer run.
        size_t run = random() % 4 == 0 ? 1 + random() % 300 : 1 + random() % 3;
        s.append(run, byte);
    }
    return s;
}

TEST(RepeatCoding, MatchesTheStateMachineWhateverTheReads) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::string plain = runs_across_reads(seed);
        std::vector<int> expected = state_machine_symbols(plain);
        for (size_t longest_read : {size_t{1}, size_t{7}, size_t{4999}, size_t{kBlockSize}}) {
            EXPECT_EQ(symbols_of(plain, longest_read), expected)
                << "seed " << seed << ", reads of " << longest_read;
        }
    }
}

// The data of a squeezed file is the codes of the state machine's symbols,
// packed one bit at a time from the lowest bit of each byte, then zero bits.
TEST(Packing, GivesTheCodesBitByBit) {
    for (const std::string& plain :
         {testing::text_like(25000), testing::random_bytes(30000), runs_across_reads(4)}) {
        testing::Squeezed s = squeeze_bytes(plain, "P.BIN");
        ASSERT_EQ(s.result, SqueezeResult::kDone);
        // Holds the codes only as long as no other squeeze has used the shared state, so it is
        // read right after squeeze_bytes.
        const EncoderState& state = testing::test_encoder();
        std::string data;
        int bits = 0;
        for (int symbol : state_machine_symbols(plain)) {
            // `bits` runs on from symbol to symbol, so a code may cross into the next byte. A
            // three-bit code that starts at bit 6 puts its two lowest bits in bits 6 and 7 and its
            // highest in bit 0 of a new byte.
            for (int i = 0; i < state.code_length[symbol]; ++i, ++bits) {
                if (bits % 8 == 0) data.push_back('\0');
                if (state.code[symbol] >> i & 1) data.back() |= static_cast<char>(1 << bits % 8);
            }
        }
        // The node count is at offset 10: two bytes of signature, two of checksum and six for
        // "P.BIN" with its zero. Each node then takes four bytes.
        int nodes = static_cast<uint8_t>(s.bytes[10]) | static_cast<uint8_t>(s.bytes[11]) << 8;
        size_t header = 4 + sizeof "P.BIN" + 2 + 4 * static_cast<size_t>(nodes);
        // Stops here if the file is shorter than its header, as substr would throw on a start past
        // the end.
        ASSERT_GE(s.bytes.size(), header);
        // Compared inside EXPECT_TRUE so that a failure does not print tens of thousands of bytes.
        EXPECT_TRUE(s.bytes.substr(header) == data) << plain.size() << " plain bytes";
    }
}

// The weights the counting pass leaves are the counts of the state machine's
// symbols, the end symbol once, each stopped at 65535, however the input
// comes in.
TEST(Counting, WeightsAreTheStateMachinesSymbolCounts) {
    // Each letter comes 70000 times and never in a run, so both weights must stop at 65535.
    std::string alternating;
    for (int i = 0; i < 70000; ++i)
        alternating += "ab";
    for (const std::string& plain : {runs_across_reads(5), testing::text_like(70000),
                                     testing::random_bytes(50000), alternating}) {
        // Wider than the stored weights, so that the counts can pass 65535 before they are cut.
        std::vector<uint32_t> expected(kSymbolCount, 0);
        for (int symbol : state_machine_symbols(plain))
            ++expected[symbol];
        for (uint32_t& count : expected)
            count = std::min<uint32_t>(count, 65535);
        for (size_t longest_read : {size_t{1}, size_t{7}, size_t{4999}, size_t{kBlockSize}}) {
            MemoryInput input(plain);
            input.longest_read = longest_read;
            EncoderState& state = testing::test_encoder();
            ASSERT_TRUE(count_symbols(state, input, testing::test_buffers().input));
            std::vector<uint32_t> weights;
            for (int i = 0; i < kSymbolCount; ++i)
                weights.push_back(state.node[i].weight);
            EXPECT_EQ(weights, expected) << plain.size() << " bytes, reads of " << longest_read;
        }
    }
}

// The Fibonacci numbers from index `from` to index `to`, both included, counting from 0, 1:
// fibonacci(2, 5) gives 1, 2, 3, 5.
std::vector<int> fibonacci(int from, int to) {
    std::vector<int> f = {0, 1};
    while (static_cast<int>(f.size()) <= to)
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    return {f.begin() + from, f.begin() + to + 1};
}

// The longest code length in the tree of a squeezed file.
int longest_code(const std::string& squeezed) {
    MemoryInput input(squeezed);
    BlockReader reader;
    reader.start(input, testing::test_buffers().input);
    SqueezedHeader header;
    static DecodeTree tree;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that gives an int.
    EXPECT_EQ(read_header(reader, header, tree), HeaderStatus::kOk);
    int longest = 0;
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        for (int child : tree.child[node]) {
            // A leaf is stored as -(symbol + 1), so even symbol 0 is negative. The branch to it is
            // one more bit than the depth of its node.
            if (child < 0) {
                longest = std::max(longest, depth + 1);
            } else {
                stack.push_back({child, depth + 1});
            }
        }
    }
    return longest;
}

// Sixteen weights from 1 to 1597 and the end symbol's 1 make 17 leaves. The joined tree is always
// among the two lightest, so each join adds one leaf and one level: 16 levels, the longest code
// allowed.
TEST(CodeLengths, FibonacciWeightsReachSixteenBitsWithoutRescaling) {
    std::string plain = interleaved(fibonacci(2, 17));
    ASSERT_EQ(symbols_of(plain).size(), plain.size() + 1);
    testing::Squeezed s = squeeze_bytes(plain);
    ASSERT_EQ(s.result, SqueezeResult::kDone);
    EXPECT_EQ(s.progress, "Scanning, Analyzing, Squeezing, Done.");
    EXPECT_EQ(longest_code(s.bytes), 16);
    EXPECT_EQ(testing::unsqueeze_bytes(s.bytes).bytes, plain);
}

// One weight more makes 17 levels. The weights sum to 6764, so the ceilings 32767, 16383 and 8191
// change nothing and give the same tree again; 4095 is the first that scales them.
TEST(CodeLengths, SeventeenBitsAreRescaledUntilEveryCodeFits) {
    std::string plain = interleaved(fibonacci(2, 18));
    testing::Squeezed s = squeeze_bytes(plain);
    ASSERT_EQ(s.result, SqueezeResult::kDone);
    EXPECT_NE(s.progress.find("Analyzing, Rescaling, "), std::string::npos) << s.progress;
    EXPECT_LE(longest_code(s.bytes), 16);
    testing::Unsqueezed u = testing::unsqueeze_bytes(s.bytes);
    EXPECT_TRUE(u.outcome.checksum_matches);
    EXPECT_EQ(u.bytes, plain);
}

// The weight of 'a' passes the ceiling once, which makes the divisor 2. 'b' and the end symbol are
// raised from 1 to 2 before the division, so they come out as 1 and not 0, while the unused 'c' is
// not raised.
TEST(CodeLengths, ScalingKeepsEveryUsedSymbolAboveZero) {
    EncoderState& state = testing::test_encoder();
    for (TreeNode& n : state.node)
        n = {0, 0, kNoChild, kNoChild};
    state.node['a'].weight = 65535;
    state.node['b'].weight = 1;
    state.node[kEndSymbol].weight = 1;
    scale_weights(state, 1000);
    EXPECT_GT(state.node['b'].weight, 0);
    EXPECT_GT(state.node[kEndSymbol].weight, 0);
    EXPECT_LT(state.node['a'].weight, 65535);
    EXPECT_EQ(state.node['c'].weight, 0);
}

TEST(Failures, AShortWriteIsReported) {
    std::string plain = testing::random_bytes(30000);
    // The first two limits fail on the first block written; 15000 lets one block through and fails
    // on a later one.
    for (size_t capacity : {size_t{0}, size_t{5}, size_t{15000}}) {
        MemoryInput input(plain);
        MemoryOutput output;
        output.capacity = capacity;
        EXPECT_EQ(squeeze_stream(testing::test_encoder(), input, output, "F.TXT",
                                 testing::test_buffers(), nullptr),
                  SqueezeResult::kWriteFailed)
            << capacity;
    }
}

// The rewind comes before the header is put into the block, so at this point there is nothing to
// write.
TEST(Failures, AnInputThatCannotBeRewoundWritesNothing) {
    std::string plain = "hello";
    MemoryInput input(plain);
    input.rewind_works = false;
    MemoryOutput output;
    EXPECT_EQ(squeeze_stream(testing::test_encoder(), input, output, "F.TXT",
                             testing::test_buffers(), nullptr),
              SqueezeResult::kRewindFailed);
    EXPECT_EQ(output.bytes, "");
}

TEST(Blocks, OutputIsWrittenInWholeBlocks) {
    std::string plain = testing::random_bytes(45000);
    MemoryInput input(plain);
    MemoryOutput output;
    ASSERT_EQ(squeeze_stream(testing::test_encoder(), input, output, "F.TXT",
                             testing::test_buffers(), nullptr),
              SqueezeResult::kDone);
    // The size divided by the block size, rounded up: one write for each full block and one for
    // the rest.
    EXPECT_EQ(output.writes, static_cast<int>((output.bytes.size() + kBlockSize - 1) / kBlockSize));
    // Five blocks in each pass, the last one short, and a read that gives
    // nothing.
    EXPECT_EQ(input.reads, 12);
}

// Binary-like bytes: records padded with zeros, runs of every length up to
// past 255, markers alone and in rows, and stretches of random bytes.
std::string binary_like() {
    std::string s;
    std::mt19937 random(11);
    for (int record = 0; record < 400; ++record) {
        s += testing::random_bytes(random() % 200, record);
        s.append(random() % 300, '\0');
        s.append(random() % 4, '\x90');
        s.append(1 + random() % 3, static_cast<char>(random()));
        s.append(random() % 2 == 0 ? 255 : 256 + random() % 300, static_cast<char>(random()));
    }
    return s;
}

// FNV-1a, to keep a whole output in a test as a number.
uint64_t fingerprint(const std::string& bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    // Without the cast a byte such as 0x90 would be sign-extended where char is signed, and the
    // number would depend on the platform.
    for (char c : bytes)
        h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    return h;
}

struct KeptOutput {
    const char* label;
    std::string plain;
    size_t size;  // of the squeezed file
    uint64_t fingerprint;
};

// Squeezed files as this encoder has always written them: whatever is made
// faster, not a byte of them changes, whatever the reads.
TEST(Output, IsByteForByteWhatItWasWhateverTheReads) {
    // The random bytes bring in many rare symbols with long codes. The rest repeats "abacae", with
    // 'a' 100000 times, so its weight stops at 65535 and most codes packed are short.
    std::string short_codes = testing::random_bytes(3000);
    for (int i = 0; i < 200000; ++i)
        short_codes.push_back(i % 2 == 0 ? 'a' : (i % 6 == 1 ? 'b' : 'a' + 2 + i % 3));
    std::string alternating;
    // The weights 65535, 65535 and 1 are too much for the first ceiling, so they are scaled before
    // any retry. Raising the end symbol to 2 causes a second overflow and makes the divisor 3; it
    // is raised to 3, and the weights become 21845, 21845 and 1.
    for (int i = 0; i < 70000; ++i)
        alternating += "ab";
    // The last size can be checked by hand: one letter has a code of one bit, the other letter and
    // the end have two, so 210002 bits fill 26251 bytes. The header adds 4 + 9 + 2 + 8 = 23, which
    // gives 26274.
    const KeptOutput kept[] = {
        {"text", testing::text_like(300000), 162232, 0xC3AC76D44EE9FEF8ull},
        {"random", testing::random_bytes(100000), 101486, 0xBF7EEF40CAF8337Eull},
        {"runs across reads", runs_across_reads(5), 4071, 0x287825D9EE4FF0D2ull},
        {"binary", binary_like(), 46717, 0x310D7DF2950B293Dull},
        {"short codes", short_codes, 59268, 0xEADE9A9EE88A696Bull},
        {"rescaled", interleaved(fibonacci(2, 18)), 2295, 0x04124D0A1F62A514ull},
        {"weights stopped at 65535", alternating, 26274, 0xE61A4B6B17BCB925ull},
    };
    for (const KeptOutput& k : kept) {
        for (size_t longest_read : {size_t{1}, size_t{4999}, size_t{kBlockSize}}) {
            MemoryInput input(k.plain);
            input.longest_read = longest_read;
            MemoryOutput output;
            ASSERT_EQ(squeeze_stream(testing::test_encoder(), input, output, "KEPT.BIN",
                                     testing::test_buffers(), nullptr),
                      SqueezeResult::kDone);
            EXPECT_EQ(output.bytes.size(), k.size) << k.label << ", reads of " << longest_read;
            EXPECT_EQ(fingerprint(output.bytes), k.fingerprint)
                << k.label << ", reads of " << longest_read;
        }
    }
}

}  // namespace
}  // namespace filecaddy::squeeze
