// byte_scan.h -- sixteen bytes at a time, for the loops of the text path
// that look for the first byte of a small set (line ends, tabs, ...).
//
// The compiler's vector extension: SSE2 on x86-64 (and its byte mask
// instruction for the lanes), plain words elsewhere.
// A comparison of a vector with a byte value gives a lane of all ones where
// they are equal and 0 elsewhere; the lanes of several comparisons are or-ed
// together and handed to first_set_lane.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filecaddy {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

inline Bytes16 load_bytes16(const void* bytes) {
    Bytes16 vector;
    std::memcpy(&vector, bytes, sizeof vector);
    return vector;
}

inline void store_bytes16(void* bytes, const Bytes16& vector) {
    std::memcpy(bytes, &vector, sizeof vector);
}

// One bit a lane (bit i for lane i), each lane being 0 or all ones.
inline uint32_t lane_bits(const Bytes16& lanes) {
#if defined(__SSE2__)
    __m128i vector;
    std::memcpy(&vector, &lanes, sizeof vector);
    return static_cast<uint32_t>(_mm_movemask_epi8(vector));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint32_t>(lanes[i] & 1) << i;
    return bits;
#endif
}

// The index of the first lane that is set, or 16 when none is.
inline int first_set_lane(const Bytes16& lanes) {
    return std::countr_zero(lane_bits(lanes) | 0x10000u);
}

}  // namespace filecaddy
