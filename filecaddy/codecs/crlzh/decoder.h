// decoder.h -- expanding CrLZH data: the adaptive tree kept as one array of
// nodes in the order of their frequencies, the history and the bytes
// decoded since in one buffer, the bits in a 64-bit word.  The decoder can
// stop wherever its output is full and go on later from where it stopped;
// the tests hold a plain bit-at-a-time reference decoder that gives the same
// bytes.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/checksum.h"
#include "filecaddy/codecs/crlzh/format.h"

namespace filecaddy::crlzh {

// The version a significant revision byte names; false for one this decoder
// does not know (a file made by a later program).
bool version_of(uint8_t significant_revision, Version& version);

inline constexpr int kNodeCount = 2 * kSymbolCount - 1;
inline constexpr int kRoot = kNodeCount - 1;

// The tree: nodes 0 to kRoot in the order of their frequencies, lowest
// first, so that the two children of a node are neighbours and every node
// stands below its parent.
struct Tree {
    // With a sentinel above every frequency at kNodeCount.
    uint16_t frequency[kNodeCount + 1];
    // Of an inner node, its child for a 0 bit (the one for a 1 bit follows
    // it); of a leaf, kNodeCount + its symbol.
    uint16_t child[kNodeCount];
    // Of node n at n, of the leaf of symbol s at kNodeCount + s.
    uint16_t parent[kNodeCount + kSymbolCount];
    // The last node of each frequency that some node has: where a node whose
    // frequency grows moves to.
    uint16_t last_of[kRebuildFrequency + 1];
};

// Bytes are decoded into one buffer behind the history they copy from, and
// handed out from there; once this many have gathered the history moves to
// the front again.
inline constexpr uint32_t kGatheredBytes = 16384;
// A copy that starts before the buffer is full may run this far past it:
// its bytes, and the 8-byte words it is copied in.
inline constexpr uint32_t kCopyOverrun = kLongestCopy + 8;

struct Decoder {
    Tree tree;
    uint8_t text[kLongestHistory + kGatheredBytes + kCopyOverrun];
    // The next bits of the data, first bit highest: `bit_count` of them, the
    // bits below them zero or the bits that follow in the stream.
    uint64_t bits;
    int bit_count;
    // Where the next decoded byte goes in `text`, and the first byte not yet
    // handed out.
    uint32_t decoded;
    uint32_t handed;
    Version version;
    // The data has ended, at its end code or where the input ended.
    bool ended;
    bool reached_end_code;
    // The sum the file stores after the end code, when the input holds it.
    bool stored_checksum_read;
    uint16_t stored_checksum;
};

// Makes `decoder` ready for the data of a file of `version`.
void start_decoding(Decoder& decoder, Version version);

// Hands out the next decoded bytes, up to `room` of them at `out`: fewer
// only once the data has ended (then `decoder.ended` is set).  Reads the
// coded data from `input`, and once the end code comes, the stored sum after
// it.  Any bits decode to something: a damaged file shows only in its sum,
// or in the input ending before the end code.
uint32_t decode_some(Decoder& decoder, BlockReader& input, uint8_t* out, uint32_t room);

// Damaged data is input that ends before the end code.
using DecodeResult = codecs::ChecksumDecodeResult;

// Decodes the data at `input` (standing just after the header) into
// `output`: every full buffer is written, the rest is left in the buffer for
// the caller to write.
DecodeResult decode_data(Decoder& decoder, Version version, BlockReader& input,
                         BlockWriter& output);

}  // namespace filecaddy::crlzh
