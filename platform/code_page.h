// code_page.h -- code page 437 and UTF-8: the glyph of each byte, the byte
// of each character, and the decoding of the UTF-8 that the terminal sends
// and that host names are written in.  Used by the console, the keyboard,
// the video screen and the DOS names of host files.
#pragma once

#ifndef DOS_PLATFORM_INTERNAL
#error "code_page.h belongs to the DOS services layer; program code includes platform/include/ only"
#endif

#include <cstddef>
#include <cstdint>

namespace dos::detail {

// The Unicode character of a code page 437 byte as a glyph (0x00-0x1F are the
// PC's symbols, 0x7F the house).
char32_t cp437_glyph(uint8_t byte);
// The UTF-8 form of that glyph (1 to 3 bytes, their count returned).
size_t cp437_glyph_utf8(uint8_t byte, char out[3]);
// The code page 437 byte of a Unicode character; -1 when it has none.  ASCII
// stands for itself; the PC's symbols for control bytes are not taken back.
int cp437_from_unicode(char32_t character);

// The length of the UTF-8 sequence that `lead` begins: 1 for ASCII, 2 to 4,
// 0 for a byte that cannot begin one (a continuation byte, C0, C1, F5-FF).
size_t utf8_length(uint8_t lead);

struct Utf8Character {
    char32_t character;
    size_t used;  // bytes taken, at least 1
    bool valid;
};

// Decodes the character at the start of bytes[0, count), count >= 1.  Not
// valid for anything but well-formed UTF-8 (a byte that cannot begin a
// character, a sequence broken or cut off by the end, an overlong form, a
// surrogate, beyond U+10FFFF); `used` then covers the lead byte and the
// continuation bytes that follow it, so that the next call starts where a
// new character can.
Utf8Character decode_utf8(const uint8_t* bytes, size_t count);

}  // namespace dos::detail
