// plain_runs.h -- runs of plain text copied sixteen bytes at a time (from
// WordStar with bit 7 cleared): most of a document is letters and blanks
// that are copied so,
// and only the bytes that end such a run need the state machine of a
// converter.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/byte_scan.h"

namespace konva {

// The copies below store plain bytes at `staged` (room for at least 16;
// sixteen bytes are stored at a time, past the count of those kept), and
// stop at the first byte that is not plain, at `end`, or when `staged` is
// full; they return where they stopped and set `*staged_bytes`.  WordStar
// marks the last letter of a word with bit 7, which its readers clear.

// `plain` decides on the byte as read, for one byte or sixteen lanes;
// `keep` gives the byte stored for a plain byte, in the same two forms.
template <class Plain, class Keep>
inline const uint8_t* copy_plain(const uint8_t* p, const uint8_t* end, Plain plain, Keep keep,
                                 uint8_t* staged, size_t room, size_t* staged_bytes) {
    size_t n = 0;
    while (end - p >= 16 && room - n >= 16) {
        const scan::Bytes16 v = scan::load_bytes16(p);
        scan::store_bytes16(staged + n, keep(v));
        const uint32_t stops = scan::lane_bits(~plain(v));
        if (stops != 0) {
            const int lanes = std::countr_zero(stops);
            *staged_bytes = n + static_cast<size_t>(lanes);
            return p + lanes;
        }
        n += 16;
        p += 16;
    }
    while (p < end && n < room && plain(*p))
        staged[n++] = keep(*p++);
    *staged_bytes = n;
    return p;
}

template <class Plain>
inline const uint8_t* copy_clearing_bit7(const uint8_t* p, const uint8_t* end, Plain plain,
                                         uint8_t* staged, size_t room, size_t* staged_bytes) {
    return copy_plain(
        p, end, plain, [](auto b) { return b & 0x7F; }, staged, room, staged_bytes);
}

namespace detail {
// The set bits of each byte value: without a population-count instruction in
// the baseline instruction set, std::popcount is a library call.
struct BitCounts {
    uint8_t of[256] = {};
    constexpr BitCounts() {
        for (int b = 0; b < 256; ++b)
            of[b] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(b)));
    }
};
inline constexpr BitCounts kBitCounts{};

// The set bits of a mask of sixteen lanes.
inline unsigned lanes_set(uint32_t lanes) {
    return kBitCounts.of[lanes & 0xFF] + kBitCounts.of[(lanes >> 8) & 0xFF];
}
}  // namespace detail

// Plain for the Xywrite writer: characters, and blanks followed (within the
// data) by a byte other than a blank.  `*characters` grows by the
// characters passed, blanks not counted.
inline const uint8_t* copy_words_clearing_bit7(const uint8_t* p, const uint8_t* end,
                                               uint8_t* staged, size_t room, size_t* staged_bytes,
                                               size_t* characters) {
    size_t n = 0;
    size_t count = 0;
    while (end - p >= 17 && room - n >= 16) {
        const scan::Bytes16 v = scan::load_bytes16(p);
        const scan::Bytes16 next = scan::load_bytes16(p + 1);
        const scan::Bytes16 cleared = v & 0x7F;
        scan::store_bytes16(staged + n, cleared);
        const scan::Bytes16 blank = v == 0x20;
        const uint32_t stops = scan::lane_bits(~((cleared > 0x20) | (blank & (next != 0x20))));
        const uint32_t blanks = scan::lane_bits(blank);
        if (stops == 0) {
            count += static_cast<size_t>(16 - detail::lanes_set(blanks));
            n += 16;
            p += 16;
            continue;
        }
        // Only the blanks before the stop count against the characters.
        const int lanes = std::countr_zero(stops);
        const uint32_t before = (1u << lanes) - 1;
        *characters += count + static_cast<size_t>(static_cast<unsigned>(lanes) -
                                                   detail::lanes_set(blanks & before));
        *staged_bytes = n + static_cast<size_t>(lanes);
        return p + lanes;
    }
    while (p < end && n < room) {
        uint8_t c = *p & 0x7F;
        if (c > 0x20) {
            ++count;
        } else if (*p != 0x20 || end - p < 2 || p[1] == 0x20) {
            break;
        }
        staged[n++] = c;
        ++p;
    }
    *characters += count;
    *staged_bytes = n;
    return p;
}

}  // namespace konva
