// xywrite_scan.h -- finding the end of a run of plain bytes sixteen at a
// time, for the byte rules of the Xywrite and WordStar 2000 converters: most
// of a document is text that is copied as it stands, and only the bytes
// that end such a run need the state machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace konva::scan {

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// The first byte from `p` on for which `plain` is false, or `end`.  `plain`
// is written once for both a single byte and sixteen lanes at a time (GCC
// vector extensions: a comparison gives a lane of all ones where true), so
// the fast form and the readable one are the same test.
template <class Plain>
inline const uint8_t* skip_plain(const uint8_t* p, const uint8_t* end, Plain plain) {
    while (end - p >= 16) {
        Bytes16 v;
        std::memcpy(&v, p, 16);
        auto stop = ~plain(v);
        uint64_t low, high;
        std::memcpy(&low, &stop, 8);
        std::memcpy(&high, reinterpret_cast<const char*>(&stop) + 8, 8);
        if ((low | high) != 0) {
            return p + (low != 0 ? __builtin_ctzll(low) / 8 : 8 + __builtin_ctzll(high) / 8);
        }
        p += 16;
    }
    while (p < end && plain(*p)) ++p;
    return p;
}

}  // namespace konva::scan
