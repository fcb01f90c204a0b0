// text_copy.h -- text runs copied into a writer's output sixteen bytes at a
// time, with the few characters that the target spells otherwise (markup
// characters, characters above 0x7F) written by the target's own rule.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/byte_scan.h"

namespace konva::document {

// Copies `count` text bytes from `p` into `out` (anything with
// reserve(n) -> uint8_t* and commit(end)).  With `kClear`, bit 7 of each
// byte is cleared first (WordStar's formatting mark).  `special` says, for
// one byte or sixteen lanes, which bytes `spell(b, o)` writes instead: it
// stores at most `kMostSpelled` bytes at `o` and returns the end.
template <bool kClear, size_t kMostSpelled, class Special, class Spell, class Out>
inline void copy_text(Out& out, const uint8_t* p, size_t count, Special special, Spell spell) {
    constexpr size_t kChunk = 4096;
    while (count > 0) {
        const size_t part = count < kChunk ? count : kChunk;
        const uint8_t* end = p + part;
        // Room for every byte spelled, and for the sixteen bytes a vector
        // store may write past what it keeps.
        uint8_t* o = out.reserve(part * kMostSpelled + 16);
        while (end - p >= 16) {
            scan::Bytes16 v = scan::load_bytes16(p);
            if constexpr (kClear) v &= 0x7F;
            scan::store_bytes16(o, v);
            const uint32_t stops = scan::lane_bits(special(v));
            if (stops == 0) {
                p += 16;
                o += 16;
                continue;
            }
            const int lanes = std::countr_zero(stops);
            p += lanes;
            o += lanes;
            const uint8_t b = kClear ? static_cast<uint8_t>(*p & 0x7F) : *p;
            o = spell(b, o);
            ++p;
        }
        for (; p < end; ++p) {
            const uint8_t b = kClear ? static_cast<uint8_t>(*p & 0x7F) : *p;
            if (special(b)) {
                o = spell(b, o);
            } else {
                *o++ = b;
            }
        }
        out.commit(o);
        count -= part;
    }
}

// Bytes of a literal text, for the fixed pieces of markup.
template <class Out, size_t N>
inline void put_literal(Out& out, const char (&text)[N]) {
    out.put(reinterpret_cast<const uint8_t*>(text), N - 1);
}

}  // namespace konva::document
