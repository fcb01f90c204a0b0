// Tests of UTF-8 decoding and the code page 437 glyphs.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using dos::detail::decode_utf8;

// Checks the UTF-8 decoder against a table of well-formed and malformed sequences, then sends the
// upper half of the code page through glyph, UTF-8, decoder and reverse lookup to see that each
// byte returns.
struct DecodeCase {
    const char* name;
    std::string_view bytes;
    char32_t character;  // when valid
    size_t used;
    bool valid;
};

// In the malformed rows `used` matters most: E2 94 C3 A9 must take 2 bytes, so that the next call
// starts at C3. A string_view made from a literal ends at its first zero byte, so a row with one
// would need an explicit length.
const DecodeCase kDecodeCases[] = {
    {"ascii", "A", U'A', 1, true},
    {"two bytes", "\xC3\xA9", U'\u00E9', 2, true},
    {"three bytes", "\xE2\x94\x8C", U'\u250C', 3, true},
    {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
    {"last character", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
    {"only one character taken", "\xC3\xA9Z", U'\u00E9', 2, true},
    {"stray continuation byte", "\x80\x80", 0, 1, false},
    {"overlong two bytes", "\xC1\x81", 0, 1, false},
    {"overlong three bytes", "\xE0\x81\x81", 0, 3, false},
    {"overlong four bytes", "\xF0\x80\x81\x81", 0, 4, false},
    {"surrogate", "\xED\xA0\x80", 0, 3, false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 4, false},
    {"lead F5", "\xF5\x80\x80\x80", 0, 1, false},
    {"cut off by the end", "\xE2\x94", 0, 2, false},
    {"broken by a letter", "\xE2Z\x8C", 0, 1, false},
    {"broken by a new lead", "\xE2\x94\xC3\xA9", 0, 2, false},
};

TEST(Utf8, Decodes) {
    for (const DecodeCase& c : kDecodeCases) {
        const auto decoded =
            decode_utf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(decoded.valid, c.valid) << c.name;
        EXPECT_EQ(decoded.used, c.used) << c.name;
        // The 0 in the malformed rows is only a filler and is not compared.
        if (c.valid) {
            EXPECT_EQ(decoded.character, c.character) << c.name;
        }
    }
}

// Every byte from 0x80 up comes back from the UTF-8 of its glyph.
TEST(CodePage437, GlyphsDecodeToTheirBytes) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        char utf8[3];
        const size_t length = dos::detail::cp437_glyph_utf8(static_cast<uint8_t>(byte), utf8);
        // The glyph has no terminator, so the returned length alone tells the decoder where it
        // ends.
        const auto decoded = decode_utf8(reinterpret_cast<const uint8_t*>(utf8), length);
        ASSERT_TRUE(decoded.valid) << byte;
        EXPECT_EQ(decoded.used, length) << byte;
        EXPECT_EQ(dos::detail::cp437_from_unicode(decoded.character), byte) << byte;
    }
}

}  // namespace
