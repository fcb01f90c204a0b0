// format.h -- the squeezed file format: its constants.
//
// A squeezed file is, every word low byte first: the signature 0xFF76, the
// 16-bit sum of the plain bytes, the plain file's name and a NUL, a node count
// N (0 to 256), N decode-tree nodes of two signed children (a negative child
// c is the leaf of symbol -(c + 1)), then the prefix codes of the repeat-coded
// plain bytes packed from the least significant bit of each byte, ended by the
// code of symbol 256.  In the repeat coding 0x90 0 is a literal 0x90 and
// 0x90 n (n >= 1) repeats the byte before it until it occurs n times in all.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/block_io.h"

namespace filecaddy::squeeze {

inline constexpr uint16_t kSignature = 0xFF76;
inline constexpr uint8_t kRepeatMarker = 0x90;
inline constexpr int kEndSymbol = 256;
inline constexpr int kSymbolCount = 257;
inline constexpr int kMaxNodes = 256;
inline constexpr int kMaxCodeBits = 16;
// The stored name with its NUL must fit in this many bytes.
inline constexpr int kStoredNameSize = 64;
// The codec reads and writes through the streams and blocks all codecs share.
using codecs::BlockReader;
using codecs::BlockWriter;
using codecs::Buffers;
using codecs::ByteInput;
using codecs::ByteOutput;
using codecs::kBlockSize;

}  // namespace filecaddy::squeeze
