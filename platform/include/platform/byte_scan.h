// byte_scan.h -- text looked at sixteen bytes at a time, for the loops of
// FILECADDY and KONVA that copy or pass over runs of ordinary bytes and stop
// at the first of the few bytes that need a rule of their own (line ends,
// tabs, codes).
//
// The compiler's vector extension: a comparison of a vector with a byte
// value gives a lane of all ones where it holds and 0 elsewhere; such lanes
// are combined with & | ~ and handed to lane_bits or first_set_lane.  The
// lane bits come from SSE2's byte mask instruction on x86-64, from plain
// words elsewhere.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scan {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

inline Bytes16 load_bytes16(const void* bytes) {
    Bytes16 vector;
    std::memcpy(&vector, bytes, sizeof vector);
    return vector;
}

inline void store_bytes16(void* bytes, const Bytes16& vector) {
    std::memcpy(bytes, &vector, sizeof vector);
}

// The lanes of a comparison: sixteen bytes, each 0 or all ones (the
// compiler gives comparisons of unsigned lanes signed ones).
template <class Lanes>
concept Lanes16 = sizeof(Lanes) == 16;

// One bit a lane (bit i for lane i).
template <Lanes16 Lanes>
inline uint32_t lane_bits(Lanes lanes) {
#if defined(__SSE2__)
    __m128i vector;
    std::memcpy(&vector, &lanes, sizeof vector);
    return static_cast<uint32_t>(_mm_movemask_epi8(vector));
#else
    uint8_t bytes[16];
    std::memcpy(bytes, &lanes, sizeof bytes);
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint32_t>(bytes[i] & 1) << i;
    return bits;
#endif
}

// The index of the first lane that is set, or 16 when none is.
template <Lanes16 Lanes>
inline int first_set_lane(Lanes lanes) {
    return std::countr_zero(lane_bits(lanes) | 0x10000u);
}

// The first byte from `p` on for which `plain` is false, or `end`.  `plain`
// is written once for a single byte and for sixteen lanes at a time (the
// comparisons above), so the fast form and the readable one are the same
// test.
template <class Plain>
inline const uint8_t* skip_plain(const uint8_t* p, const uint8_t* end, Plain plain) {
    for (; end - p >= 16; p += 16) {
        const uint32_t stops = lane_bits(~plain(load_bytes16(p)));
        if (stops != 0) return p + std::countr_zero(stops);
    }
    while (p < end && plain(*p))
        ++p;
    return p;
}

}  // namespace scan
