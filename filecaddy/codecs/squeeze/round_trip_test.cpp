// round_trip_test.cpp -- whatever the encoder writes, both decoders give back
// byte for byte with the stored checksum.
#include <gtest/gtest.h>

#include <string>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

// The label becomes the gtest name of the case, so it must be unique and hold no spaces or
// punctuation.
struct RoundTripCase {
    const char* label;
    std::string plain;
};

class RoundTrips : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrips, GiveBackTheSameBytes) {
    const std::string& plain = GetParam().plain;
    testing::Squeezed s = testing::squeeze_bytes(plain, "PLAIN.BIN");
    ASSERT_EQ(s.result, SqueezeResult::kDone);
    // The same squeezed bytes go through both decoders, so a fault in only one of them shows up
    // under its own name in the message.
    for (bool reference : {false, true}) {
        testing::Unsqueezed u = testing::unsqueeze_bytes(s.bytes, reference);
        ASSERT_EQ(u.outcome.header, HeaderStatus::kOk);
        EXPECT_TRUE(u.outcome.checksum_matches);
        EXPECT_EQ(u.stored_name, "PLAIN.BIN");
        EXPECT_EQ(u.outcome.size, plain.size());
        EXPECT_TRUE(u.bytes == plain) << (reference ? "reference" : "fast") << " decoder";
    }
}

// Every byte value occurs, so with the end symbol all 257 symbols need a code. A tree with 257
// leaves has 256 inner nodes, which is exactly kMaxNodes.
std::string all_byte_values(int times) {
    std::string s;
    for (int t = 0; t < times; ++t) {
        for (int v = 0; v < 256; ++v)
            s.push_back(static_cast<char>(v));
    }
    return s;
}

// Lengths go from 1 to 599, past the 255 that one count byte can hold, so long runs need more than
// one repeat group. The byte is the length modulo 256, so neighbouring runs never merge, and
// lengths 144 and 400 give runs of 0x90 itself.
std::string runs_of_every_length() {
    std::string s;
    for (int length = 1; length < 600; ++length)
        s += std::string(length, static_cast<char>(length));
    return s;
}

// As 7 and 5 have no common factor, all 35 pairs of run lengths come up, zero included. The single
// byte can be a marker too: i = 144 gives four 0x90, four 'q' and one 0x90, which then joins the
// five markers of i = 145 into a run of six.
std::string markers_among_runs() {
    std::string s;
    for (int i = 0; i < 2000; ++i) {
        s += std::string(i % 7, '\x90');
        s += std::string(i % 5, 'q');
        s += static_cast<char>(i);
    }
    return s;
}

// Two bytes take nearly all the weight, so their codes are one and two bits
// long and a look holds the most bytes it can; the rare others have long
// codes.
std::string short_codes() {
    std::string s = testing::random_bytes(3000);
    // Six steps add "abacae", so no two neighbours in this part are equal and the repeat coding
    // finds nothing to shorten.
    for (int i = 0; i < 200000; ++i)
        s.push_back(i % 2 == 0 ? 'a' : (i % 6 == 1 ? 'b' : 'a' + 2 + i % 3));
    return s;
}

// The empty input is coded as the end symbol alone. The block-sized inputs end right on a block's
// edge, one byte past it, and on the edge of the second block.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RoundTrips,
    ::testing::Values(RoundTripCase{"Empty", ""}, RoundTripCase{"OneByte", "x"},
                      RoundTripCase{"OneMarker", "\x90"},
                      RoundTripCase{"AllByteValues", all_byte_values(1)},
                      RoundTripCase{"AllByteValuesManyTimes", all_byte_values(300)},
                      RoundTripCase{"RunsOfEveryLength", runs_of_every_length()},
                      RoundTripCase{"LongRun", std::string(300000, 'z')},
                      RoundTripCase{"LongRunOfMarkers", std::string(30000, '\x90')},
                      RoundTripCase{"MarkersAmongRuns", markers_among_runs()},
                      RoundTripCase{"ExactlyOneBlock", testing::text_like(kBlockSize)},
                      RoundTripCase{"OneBlockAndOneByte", testing::text_like(kBlockSize + 1)},
                      RoundTripCase{"TwoBlocks", testing::random_bytes(2 * kBlockSize)},
                      RoundTripCase{"Random", testing::random_bytes(1 << 20)},
                      RoundTripCase{"ShortCodes", short_codes()},
                      RoundTripCase{"Text", testing::text_like(3 << 20)}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace filecaddy::squeeze
