// byte_scan_test.cpp -- the sixteen-byte scan finds the same byte as a
// plain loop, wherever the byte stands relative to the sixteen-byte steps.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Plain: a letter or a blank; a line end, a tab or a code byte stops.
auto plain = [](auto b) { return (b >= 0x20) & (b < 0x7F); };

const uint8_t* first_stop_by_loop(const uint8_t* p, const uint8_t* end) {
    while (p < end && *p >= 0x20 && *p < 0x7F)
        ++p;
    return p;
}

TEST(ByteScan, SkipPlainStopsWhereALoopStops) {
    for (int stop : {0x0D, 0x09, 0x7F, 0xFF}) {
        for (size_t length = 0; length <= 48; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'x');
                if (at < length) text[at] = static_cast<char>(stop);
                // A second stop further on must not be taken instead.
                if (at + 17 < length) text[at + 17] = '\n';
                const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
                const uint8_t* end = begin + text.size();
                for (size_t from = 0; from <= at; ++from) {
                    ASSERT_EQ(scan::skip_plain(begin + from, end, plain) - begin,
                              first_stop_by_loop(begin + from, end) - begin)
                        << "stop " << stop << " at " << at << " of " << length << " from "
                        << from;
                }
            }
        }
    }
}

TEST(ByteScan, FirstSetLaneOfEachLaneAndOfNone) {
    for (int lane = 0; lane < 16; ++lane) {
        uint8_t bytes[16] = {};
        bytes[lane] = '\n';
        if (lane < 15) bytes[15] = '\n';
        EXPECT_EQ(scan::first_set_lane(scan::load_bytes16(bytes) == '\n'), lane);
        EXPECT_EQ(scan::lane_bits(scan::load_bytes16(bytes) == '\n'),
                  (1u << lane) | (lane < 15 ? 1u << 15 : 0u));
    }
    const uint8_t none[16] = {};
    EXPECT_EQ(scan::first_set_lane(scan::load_bytes16(none) == '\n'), 16);
}

}  // namespace
