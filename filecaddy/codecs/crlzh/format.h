// format.h -- the CrLZH file format: its constants.
//
// A CrLZH file is: the bytes 0x76 0xFD, the plain file's name `NAME.EXT`
// (perhaps followed by a comment or date stamps) ended by a NUL, four bytes
// (the revision of the program that wrote it, the significant revision of
// the coding, the error-detection type, a spare byte), the coded data and,
// at the first byte boundary after the end code, the 16-bit sum of the
// plain bytes, low byte first.  What follows that (record filler, mostly
// 0x1A) is no part of the file.
//
// The data is LZSS coded: each step is a plain byte, a copy of 3 to 60 bytes
// from the history, or the end.  The steps are 315 symbols (the 256 bytes,
// the end code, the copy lengths 3 to 60) coded with one adaptive Huffman
// tree, bits taken from the most significant bit of each byte first.  The
// tree starts with every symbol at frequency 1 and is rebuilt, halving each
// symbol's frequency, when the frequency at its root reaches 0x8000.  A copy
// is followed by its position, the distance back less one: its high 6 bits
// as one of 64 fixed codes of 3 to 8 bits, then its low bits as they are, 6
// of them in version 1 (a history of 4,096 bytes), 5 in version 2 (2,048
// bytes).  The history starts filled with blanks.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/block_io.h"

namespace filecaddy::crlzh {

// The byte after 0x76 that names the format.
inline constexpr uint8_t kSecondByte = 0xFD;

inline constexpr int kEndSymbol = 256;
inline constexpr int kFirstLengthSymbol = 257;
inline constexpr int kShortestCopy = 3;
inline constexpr int kLongestCopy = 60;
inline constexpr int kSymbolCount = kFirstLengthSymbol + kLongestCopy - kShortestCopy + 1;
static_assert(kSymbolCount == 315);

// The tree is rebuilt once its root has this frequency.
inline constexpr uint16_t kRebuildFrequency = 0x8000;

// The high bits of a position, coded with the fixed codes.
inline constexpr int kHighPositionBits = 6;
// The fixed codes of the high bits: this many of each length, from 3 bits
// up, the values in order.
inline constexpr int kShortestHighCode = 3;
inline constexpr int kHighCodeCounts[] = {1, 3, 8, 12, 24, 16};
inline constexpr int kLongestHighCode = kShortestHighCode + 5;

inline constexpr uint8_t kHistoryFill = ' ';

enum class Version : uint8_t {
    k1,  // significant revision 0x1x: 6 low position bits
    k2,  // significant revision 0x2x: 5 low position bits
};

inline constexpr int low_position_bits(Version version) {
    return version == Version::k1 ? 6 : 5;
}

inline constexpr uint32_t history_bytes(Version version) {
    return uint32_t{1} << (kHighPositionBits + low_position_bits(version));
}

inline constexpr uint32_t kLongestHistory = history_bytes(Version::k1);

using codecs::BlockReader;
using codecs::BlockWriter;
using codecs::kBlockSize;

}  // namespace filecaddy::crlzh
