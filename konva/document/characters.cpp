// characters.cpp -- the code page tables, made from the DOS layer's code page.
#include "konva/document/characters.h"

#include "platform/cp437.h"

namespace konva::document {

namespace {

CharacterTables make_tables() {
    CharacterTables t{};
    // Entries below 0x80 keep their zeros, length included, so put_utf8 does not advance for an
    // ASCII byte.
    for (int b = 0x80; b < 0x100; ++b) {
        const char32_t c = dos::cp437_character(static_cast<uint8_t>(b));
        const int i = b;
        t.unicode[i] = static_cast<uint16_t>(c);
        // Two bytes reach up to 0x7FF: byte 0x82 is U+00E9 and becomes C3 A9, while 0xC4, U+2500,
        // needs three, E2 94 80.
        if (c < 0x800) {
            t.utf8[i][0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            t.utf8[i][1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            t.utf8_length[i] = 2;
        } else {
            t.utf8[i][0] = static_cast<uint8_t>(0xE0 | (c >> 12));
            t.utf8[i][1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            t.utf8[i][2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            t.utf8_length[i] = 3;
        }
    }
    return t;
}

}  // namespace

const CharacterTables& character_tables() {
    static const CharacterTables tables = make_tables();
    return tables;
}

size_t utf8_character_length(const uint8_t* bytes, size_t count) {
    // Read before `count` is looked at, so `count` must be at least 1.
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms; F5 and up would pass 0x10FFFF.
    size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || count < length) return 0;
    // The mask is 0x1F, 0x0F or 0x07 for length 2, 3 or 4.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace konva::document
