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
    while (p < end && plain(*p))
        ++p;
    return p;
}

// How many of the eight byte lanes of `lanes` are all ones (each lane is 0
// or 0xFF): the low bits summed by one multiplication.
inline size_t lanes_set(uint64_t lanes) {
    constexpr uint64_t kLow = 0x0101010101010101;
    return static_cast<size_t>(((lanes & kLow) * kLow) >> 56);
}

// WordStar marks the last letter of a word with bit 7.  The copies below
// store plain bytes with bit 7 cleared at `staged` (room for at least 16),
// and
// stop at the first byte that is not plain, at `end`, or when `staged` is
// full; they return where they stopped and set `*staged_bytes`.

// Plain for the WordStar 2000 writer: `plain` decides on the byte as read.
template <class Plain>
inline const uint8_t* copy_clearing_bit7(const uint8_t* p, const uint8_t* end, Plain plain,
                                         uint8_t* staged, size_t room, size_t* staged_bytes) {
    size_t n = 0;
    while (end - p >= 16 && room - n >= 16) {
        Bytes16 v;
        std::memcpy(&v, p, 16);
        Bytes16 cleared = v & 0x7F;
        std::memcpy(staged + n, &cleared, 16);
        auto stop = ~plain(v);
        uint64_t stops[2];
        std::memcpy(stops, &stop, 16);
        if ((stops[0] | stops[1]) != 0) {
            size_t lanes =
                stops[0] != 0 ? __builtin_ctzll(stops[0]) / 8 : 8 + __builtin_ctzll(stops[1]) / 8;
            *staged_bytes = n + lanes;
            return p + lanes;
        }
        n += 16;
        p += 16;
    }
    while (p < end && n < room && plain(*p))
        staged[n++] = *p++ & 0x7F;
    *staged_bytes = n;
    return p;
}

// Plain for the Xywrite writer: characters, and blanks followed (within the
// data) by a byte other than a blank.  `*characters` grows by the
// characters passed, blanks not counted.
inline const uint8_t* copy_words_clearing_bit7(const uint8_t* p, const uint8_t* end,
                                               uint8_t* staged, size_t room, size_t* staged_bytes,
                                               size_t* characters) {
    size_t n = 0;
    size_t count = 0;
    while (end - p >= 17 && room - n >= 16) {
        Bytes16 v, next;
        std::memcpy(&v, p, 16);
        std::memcpy(&next, p + 1, 16);
        Bytes16 cleared = v & 0x7F;
        std::memcpy(staged + n, &cleared, 16);
        auto blank = v == 0x20;
        auto stop = ~((cleared > 0x20) | (blank & (next != 0x20)));
        uint64_t stops[2], blanks[2];
        std::memcpy(stops, &stop, 16);
        std::memcpy(blanks, &blank, 16);
        if ((stops[0] | stops[1]) == 0) {
            count += 16 - lanes_set(blanks[0]) - lanes_set(blanks[1]);
            n += 16;
            p += 16;
            continue;
        }
        size_t lanes =
            stops[0] != 0 ? __builtin_ctzll(stops[0]) / 8 : 8 + __builtin_ctzll(stops[1]) / 8;
        // Only the blanks before the stop count against the characters.
        uint64_t low = lanes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * lanes)) - 1;
        uint64_t high = lanes <= 8 ? 0 : (uint64_t{1} << (8 * (lanes - 8))) - 1;
        *characters += count + lanes - lanes_set(blanks[0] & low) - lanes_set(blanks[1] & high);
        *staged_bytes = n + lanes;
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

// A window of room in the output that a converter fills through a pointer
// of its own while it scans one block, committed when the window ends: the
// engine's sink is called once every few thousand bytes instead of once for
// every code.  For an output without reserve and commit (the Multimate
// document) the bytes go straight through.
template <class Out>
class OutputWindow {
  public:
    static constexpr bool kDirect = requires(Out & o, uint8_t* at) {
        o.reserve(size_t{1});
        o.commit(at);
    };

    explicit OutputWindow(Out& out) : out_(out) {
        if constexpr (kDirect) {
            at_ = out_.reserve(kWindowBytes);
            end_ = at_ + kWindowBytes;
        }
    }
    ~OutputWindow() {
        if constexpr (kDirect) out_.commit(at_);
    }
    OutputWindow(const OutputWindow&) = delete;
    OutputWindow& operator=(const OutputWindow&) = delete;

    void put(uint8_t b) {
        if constexpr (kDirect) {
            if (at_ == end_) renew();
            *at_++ = b;
        } else {
            out_.put(b);
        }
    }
    void put(const uint8_t* bytes, size_t count) {
        if constexpr (kDirect) {
            if (static_cast<size_t>(end_ - at_) < count) {
                if (count > kWindowBytes / 2) {
                    out_.commit(at_);
                    out_.put(bytes, count);
                    at_ = out_.reserve(kWindowBytes);
                    end_ = at_ + kWindowBytes;
                    return;
                }
                renew();
            }
            std::memcpy(at_, bytes, count);
            at_ += count;
        } else {
            out_.put(bytes, count);
        }
    }

    // Room for at most `count` bytes (count <= kMostRoom) to be stored
    // through the pointer, then `advance` by what was stored.
    static constexpr size_t kMostRoom = 2048;
    uint8_t* room(size_t count) {
        if constexpr (kDirect) {
            if (static_cast<size_t>(end_ - at_) < count) renew();
            return at_;
        } else {
            return staging_;
        }
    }
    void advance(size_t count) {
        if constexpr (kDirect) {
            at_ += count;
        } else {
            out_.put(staging_, count);
        }
    }

  private:
    static constexpr size_t kWindowBytes = 8192;

    void renew() {
        out_.commit(at_);
        at_ = out_.reserve(kWindowBytes);
        end_ = at_ + kWindowBytes;
    }

    Out& out_;
    uint8_t* at_ = nullptr;
    uint8_t* end_ = nullptr;
    uint8_t staging_[kDirect ? 1 : kMostRoom];
};

}  // namespace konva::scan
