// decoder.h -- unsqueezing: the coded data of a squeezed file back to the
// plain bytes by a table-driven decoder (the tests hold a plain bit-at-a-time
// reference decoder that gives the same bytes).
#pragma once

#include <cstdint>

#include "filecaddy/codecs/squeeze/format.h"
#include "filecaddy/codecs/squeeze/header.h"

namespace filecaddy::squeeze {

// The fast decoder finds the first code of the stream by its next
// kFirstCodeBits bits, and how many plain bytes begin the stream, at most
// kBytesPerLook of them, by its next kLookBits bits (first bit lowest).
inline constexpr int kFirstCodeBits = 11;
inline constexpr int kLookBits = 15;
inline constexpr int kBytesPerLook = 3;

struct LookupTable {
    // The first code alone: its symbol, or the node reached after all
    // kFirstCodeBits bits when the code is longer (see decoder.cpp).
    uint16_t first[1u << kFirstCodeBits];
    // For each value of a look's bits: how many plain bytes they begin with
    // and how many bits their codes take together (see decoder.cpp), 0 when
    // there are none or the look has not been gathered yet.  They are the
    // plain bytes whose codes lie wholly within the bits, in order, up to
    // the first repeat marker, end symbol or code longer than kFirstCodeBits.
    uint8_t look[1u << kLookBits];
};

struct DecodeResult {
    // A write of the output came back short or failed; decoding stopped.
    bool write_failed;
    // The 16-bit sum and the number of the bytes produced.
    uint16_t checksum;
    uint32_t size;
};

// Decodes the coded data at `input` (standing just after the header) into
// `output`: every full buffer is written, the rest is left in the buffer for
// the caller to write.  The data ends at the end symbol or when the input ends
// inside a code.  A repeat marker whose count is the end symbol ends the data
// as well; a repeat before any byte repeats the value 0.
DecodeResult decode_data(const DecodeTree& tree, LookupTable& table, BlockReader& input,
                         BlockWriter& output);

// What the decoder works in for one file.
struct DecoderWork {
    SqueezedHeader header;
    DecodeTree tree;
    LookupTable table;
};

}  // namespace filecaddy::squeeze
