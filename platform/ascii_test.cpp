// Tests of ASCII letter case: only the 52 letters change, whatever the type.
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace {

TEST(AsciiCase, ChangesLettersOnly) {
    for (int c = -1; c < 0x100; ++c) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        EXPECT_EQ(dos::ascii_upper(c), lower ? c - 32 : c) << c;
        EXPECT_EQ(dos::ascii_lower(c), upper ? c + 32 : c) << c;
    }
}

TEST(AsciiCase, KeepsTheTypeAndCodePageBytes) {
    // The neighbours of the letters and the code page 437 letters stay.
    struct Case {
        uint8_t byte, upper;
    };
    constexpr Case kCases[] = {{'a', 'A'}, {'z', 'Z'}, {'`', '`'},   {'{', '{'},
                               {'@', '@'}, {'[', '['}, {0x82, 0x82}, {0xE1, 0xE1}};
    for (const Case& c : kCases) {
        EXPECT_EQ(dos::ascii_upper(c.byte), c.upper);
        EXPECT_EQ(dos::ascii_upper(static_cast<char>(c.byte)), static_cast<char>(c.upper));
    }
    static_assert(std::is_same_v<decltype(dos::ascii_upper(uint8_t{'a'})), uint8_t>);
    static_assert(dos::ascii_lower('Q') == 'q');
}

}  // namespace
