// checksum.h -- the 16-bit sum of the plain bytes that squeezed, crunched
// and CrLZH files store after their coded data.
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

}  // namespace filecaddy::codecs
