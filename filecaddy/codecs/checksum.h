// checksum.h -- the 16-bit sum of the plain bytes that squeezed, crunched
// and CrLZH files store, and what a decoder whose sum follows its data
// reports.
#pragma once

#include <cstdint>

namespace filecaddy::codecs {

// The sum of the bytes modulo 2^16, which is all the checksum keeps: 16-bit
// sums let the compiler add many bytes at once.
inline uint16_t sum_bytes(const uint8_t* bytes, uint32_t count) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

// What a decoder of crunched or CrLZH data reports.
struct ChecksumDecodeResult {
    // A write came back short or failed; decoding stopped there.
    bool write_failed;
    // The data is damaged: a code that stands for nothing, or the input ends
    // before the end code.  What decoded before it was written.
    bool damaged;
    // The checksum after the end code was there to be read.
    bool stored_checksum_read;
    uint16_t stored_checksum;
    // The 16-bit sum and the number of the plain bytes produced.
    uint16_t checksum;
    uint32_t size;

    // The data decoded whole, and its sum is the one stored after it where
    // `checksum_follows` (the header says one does).
    bool checksum_matches(bool checksum_follows) const {
        return !damaged &&
               (!checksum_follows || (stored_checksum_read && stored_checksum == checksum));
    }
};

}  // namespace filecaddy::codecs
