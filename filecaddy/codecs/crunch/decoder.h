// decoder.h -- uncrunching: the LZW codes of a crunched file back to the
// plain bytes, for both versions of the format, through the run-length stage
// that follows the LZW stage.
//
// The old version (significant revision 0x1x) sends fixed 12-bit codes, most
// significant bit first; a code is the table position of its string, chosen
// by hashing the string's predecessor code and last byte, collisions chained;
// code 0 ends the data.  The new version (0x2x) sends 9- to 12-bit codes
// handed out in order from 260; 256 ends the data, 257 empties the table, 258
// and 259 are filler that means nothing; the width grows one code before the
// next width is needed.  Once its table is full, new strings take over the
// codes of strings that were never used since they were made.  After the
// LZW stage, 0x90 n repeats the byte before it until it occurs n times in
// all, 0x90 0 is a literal 0x90.  The 16-bit sum of the plain bytes follows
// the end code at the next byte boundary, low byte first.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/block_io.h"
#include "filecaddy/codecs/checksum.h"

namespace filecaddy::crunch {

enum class Scheme : uint8_t { kOld, kNew };

// The scheme a significant revision byte names; false for one this decoder
// does not know (a file made by a later program).
bool scheme_of(uint8_t significant_revision, Scheme& scheme);

inline constexpr int kCodeCount = 4096;
inline constexpr int kHashSlots = 5003;
inline constexpr uint16_t kNoPrefix = 0xFFFF;
inline constexpr uint64_t kNowhere = ~uint64_t{0};
// The longest string a code can stand for: each new string is one byte
// longer than a string that was there before it.
inline constexpr int kLongestString = kCodeCount;
// The LZW stage writes here before the run-length stage reads it, a piece of
// kStagingBytes at a time, keeping the last kHistoryBytes it wrote: a string
// made lately is copied from where it was written.
inline constexpr int kStagingBytes = 16384;
inline constexpr int kHistoryBytes = 32768;

// Every table the decoder works in, for one file at a time.
struct DecoderWork {
    // The string of each code: the code of the string one byte shorter
    // (kNoPrefix for a single byte), its last and first bytes and its length
    // (0 while the code stands for nothing).
    uint16_t prefix[kCodeCount];
    uint8_t last[kCodeCount];
    uint8_t first[kCodeCount];
    uint16_t length[kCodeCount];
    // Where in all that the LZW stage wrote each code's string was written
    // when it was made (kNowhere for none).
    uint64_t written_at[kCodeCount];
    // Old version: the next position on each collision chain (0: none).
    uint16_t chain[kCodeCount];
    // New version: the cruncher's hash table as the decoder follows it (the
    // code in each slot, kNoPrefix for an empty one), and whether a code has
    // been sent since its string was made.
    uint16_t slot[kHashSlots];
    bool referenced[kCodeCount];
    uint8_t staging[kHistoryBytes + kStagingBytes + kLongestString + 16];
};

using DecodeResult = codecs::ChecksumDecodeResult;

// Decodes the coded data at `input` (standing just after the header) into
// `output`, reading the checksum after it when `checksum_follows`: every full
// buffer is written, the rest is left in the buffer for the caller to write.
DecodeResult decode_crunched(DecoderWork& work, Scheme scheme, bool checksum_follows,
                             codecs::BlockReader& input, codecs::BlockWriter& output);

}  // namespace filecaddy::crunch
