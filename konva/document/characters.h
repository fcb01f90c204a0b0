// characters.h -- the characters of code page 437 in today's forms: UTF-8
// for text and HTML, Unicode numbers for RTF, and the nearest ASCII letter
// for the formats of the time that hold no character above 0x7F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace konva::document {

struct CharacterTables {
    // The UTF-8 form of each byte (those from 0x80 up are filled in):
    // utf8_length[b] bytes.
    uint8_t utf8[256][3];
    uint8_t utf8_length[256];
    uint16_t unicode[256];
};

// Made once from the DOS layer's code page, on first use.
const CharacterTables& character_tables();

// Stores the UTF-8 form of `b` at `o` (three bytes are written whatever its
// length) and returns its end.
inline uint8_t* put_utf8(const CharacterTables& t, uint8_t b, uint8_t* o) {
    o[0] = t.utf8[b][0];
    o[1] = t.utf8[b][1];
    o[2] = t.utf8[b][2];
    return o + t.utf8_length[b];
}

// The ASCII character that stands in for a byte from 0x80 up in a format
// that holds ASCII only: the letter without its accent, a line of a box as
// '-', '|' or '+', a shade as '#', '?' where there is no likeness.
constexpr char kAsciiLikeness[129] =
    "CueaaaaceeeiiiAA"  // 0x80
    "EaAooouuyOUcLYPf"  // 0x90
    "aiounNao?--?"
    "?!<>"               // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "asGpSsutFTOd?fen"   // 0xE0
    "=+><||/~o..?n2# ";  // 0xF0

constexpr uint8_t ascii_likeness(uint8_t b) {
    return b < 0x80 ? b : static_cast<uint8_t>(kAsciiLikeness[b - 0x80]);
}

// Whether `bytes` is well-formed UTF-8 up to `count`; the length of its first
// character, or 0 when it does not start with one.
size_t utf8_character_length(const uint8_t* bytes, size_t count);

// Calls `each(p, length)` for each character of the UTF-8 text `text`, in
// order; a byte that starts no character comes alone, with length 0.
template <class Each>
void for_each_utf8_character(const char* text, Each each) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::strlen(text);
    while (left > 0) {
        const size_t length = utf8_character_length(p, left);
        each(p, length);
        const size_t used = length == 0 ? 1 : length;
        p += used;
        left -= used;
    }
}

}  // namespace konva::document
