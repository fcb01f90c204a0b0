// decoder.cpp -- both LZW stages write the strings of their codes into a
// staging area, each string from its last byte back to its first along the
// chain of its prefixes; the run-length stage takes the staging area a few
// thousand bytes at a time, copying what lies between repeat markers whole,
// into the output blocks, whose sum is taken as each block is written.
#include "filecaddy/codecs/crunch/decoder.h"

#include <cstring>

#include "filecaddy/codecs/checksum.h"

namespace filecaddy::crunch {
namespace {

constexpr uint8_t kRepeatMarker = 0x90;

// ---- the codes, most significant bit first

struct CodeReader {
    codecs::BlockReader& input;
    // The bits not taken yet, the first one highest; `count` of them valid.
    uint64_t bits = 0;
    int count = 0;

    // Tops the bits up to more than 56, or to what the input has left.
    void refill() {
        if (input.position + 8 <= input.length) {
            uint64_t word = 0;
            for (int i = 0; i < 8; ++i)
                word = word << 8 | input.buffer[input.position + i];
            int take = (64 - count) / 8;
            bits |= (take == 8 ? word : word >> (64 - 8 * take)) << (64 - count - 8 * take);
            input.position += static_cast<uint32_t>(take);
            count += 8 * take;
            return;
        }
        while (count <= 56) {
            int byte = input.next();
            if (byte < 0) return;
            bits |= static_cast<uint64_t>(byte) << (56 - count);
            count += 8;
        }
    }

    // The next code of `width` bits; false when the input ends first.
    bool take(int width, int& code) {
        if (count < width) {
            refill();
            if (count < width) return false;
        }
        code = static_cast<int>(bits >> (64 - width));
        bits <<= width;
        count -= width;
        return true;
    }

    // The byte at the next byte boundary after what was taken, -1 at the end.
    int next_whole_byte() {
        int partial = count % 8;
        bits <<= partial;
        count -= partial;
        if (count >= 8) {
            int byte = static_cast<int>(bits >> 56);
            bits <<= 8;
            count -= 8;
            return byte;
        }
        return input.next();
    }
};

// ---- the run-length stage and the output

struct RunLengthStage {
    codecs::BlockWriter& output;
    uint8_t* out = output.buffer + output.length;
    uint16_t sum = 0;
    uint32_t size = 0;
    uint8_t last = 0;
    // A marker ended the last piece: its count begins the next one.
    bool marker_pending = false;
    bool failed = false;

    uint32_t room() const {
        return static_cast<uint32_t>(output.buffer + codecs::kBlockSize - out);
    }

    bool write_full_block() {
        sum = static_cast<uint16_t>(sum + codecs::sum_bytes(output.buffer, codecs::kBlockSize));
        size += codecs::kBlockSize;
        output.length = codecs::kBlockSize;
        out = output.buffer;
        if (!output.flush()) failed = true;
        return !failed;
    }

    bool copy(const uint8_t* bytes, size_t count) {
        while (count > 0) {
            if (room() == 0 && !write_full_block()) return false;
            size_t take = count < room() ? count : room();
            std::memcpy(out, bytes, take);
            out += take;
            bytes += take;
            count -= take;
        }
        return true;
    }

    bool repeat(uint8_t byte, size_t count) {
        while (count > 0) {
            if (room() == 0 && !write_full_block()) return false;
            size_t take = count < room() ? count : room();
            std::memset(out, byte, take);
            out += take;
            count -= take;
        }
        return true;
    }

    // A marker's count: 0 is a literal marker byte, n repeats the byte
    // before the marker until it occurs n times in all.
    bool counted(uint8_t n) {
        if (n == 0) {
            last = kRepeatMarker;
            return copy(&last, 1);
        }
        return repeat(last, n - 1u);
    }

    bool take(const uint8_t* bytes, size_t count) {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + count;
        if (marker_pending && p < end) {
            marker_pending = false;
            if (!counted(*p++)) return false;
        }
        while (p < end) {
            const void* found = std::memchr(p, kRepeatMarker, static_cast<size_t>(end - p));
            const uint8_t* marker = found != nullptr ? static_cast<const uint8_t*>(found) : end;
            if (marker > p) {
                if (!copy(p, static_cast<size_t>(marker - p))) return false;
                last = marker[-1];
            }
            if (marker == end) break;
            if (marker + 1 == end) {
                marker_pending = true;
                break;
            }
            if (!counted(marker[1])) return false;
            p = marker + 2;
        }
        return true;
    }

    void finish() {
        output.length = static_cast<uint32_t>(out - output.buffer);
        sum = static_cast<uint16_t>(sum + codecs::sum_bytes(output.buffer, output.length));
        size += output.length;
    }
};

// ---- the strings of the codes

void define(DecoderWork& work, int code, int prefix, uint8_t byte, uint64_t written_at) {
    work.written_at[code] = written_at;
    work.prefix[code] = static_cast<uint16_t>(prefix);
    work.last[code] = byte;
    work.first[code] = work.first[prefix];
    int length = work.length[prefix] + 1;
    work.length[code] = static_cast<uint16_t>(length < kLongestString ? length : kLongestString);
}

void define_byte(DecoderWork& work, int code, uint8_t byte) {
    work.written_at[code] = kNowhere;
    work.prefix[code] = kNoPrefix;
    work.last[code] = work.first[code] = byte;
    work.length[code] = 1;
}

// Writes the string of `code` at `at`, its length[code] bytes from the last
// back to the first; returns the end.
uint8_t* write_string(const DecoderWork& work, int code, uint8_t* at) {
    int n = work.length[code];
    for (int k = n - 1; k > 0; --k) {
        at[k] = work.last[code];
        code = work.prefix[code];
        if (code == kNoPrefix) code = 0;
    }
    at[0] = work.last[code];
    return at + n;
}

// The LZW stage's output, handed to the run-length stage a piece at a time.
// The staging area holds what was handed on last (up to kHistoryBytes of
// it) before what is still to be handed on; `base` is the position in the
// whole output of the area's first byte.
struct Staging {
    DecoderWork& work;
    RunLengthStage& runs;
    uint8_t* const area = work.staging;
    uint8_t* begin = area;
    uint8_t* end = area;
    uint64_t base = 0;
    // Where the string written last began, in the whole output.
    uint64_t last_start = 0;

    uint64_t position(const uint8_t* at) const { return base + static_cast<uint64_t>(at - area); }

    bool pass_on() {
        bool ok = runs.take(begin, static_cast<size_t>(end - begin));
        size_t held = static_cast<size_t>(end - area);
        size_t keep = held < static_cast<size_t>(kHistoryBytes) ? held : kHistoryBytes;
        std::memmove(area, end - keep, keep);
        base += held - keep;
        begin = end = area + keep;
        return ok;
    }

    bool put_string(int code) {
        last_start = position(end);
        int n = work.length[code];
        uint64_t at = work.written_at[code];
        if (n == 1) {
            *end = work.last[code];
        } else if (at != kNowhere && at >= base) {
            const uint8_t* from = area + (at - base);
            if (from + n <= end) {
                std::memcpy(end, from, static_cast<size_t>(n));
            } else {
                // The string just made, arriving at once: its prefix was
                // written last, and its last byte follows.
                std::memcpy(end, from, static_cast<size_t>(n - 1));
                end[n - 1] = work.last[code];
            }
        } else {
            write_string(work, code, end);
        }
        end += n;
        return end - begin < kStagingBytes || pass_on();
    }
};

// ---- the old version: codes are hashed table positions

constexpr int kOldCodeBits = 12;
constexpr int kOldEndCode = 0;
constexpr int kPositionMask = kCodeCount - 1;
constexpr uint16_t kNoPredecessor = 0xFFFF;

// The first position tried for a string: the middle bits of the square of
// its predecessor plus its byte (in 16 bits), with bit 11 set.
int old_hash(uint16_t predecessor, uint8_t byte) {
    uint32_t local = (static_cast<uint32_t>(predecessor + byte) & 0xFFFF) | 0x800;
    return static_cast<int>(((local * local) >> 6) & kPositionMask);
}

// The position the string (predecessor, byte) takes: its hash, or when that
// is taken, the first free position from 101 past the end of the hash's
// collision chain, which `link` makes the chain's next.  The table must
// have a free position.
int old_position(DecoderWork& work, uint16_t predecessor, uint8_t byte, bool link) {
    int at = old_hash(predecessor, byte);
    if (work.length[at] == 0) return at;
    for (int steps = 0; work.chain[at] != 0 && steps < kCodeCount; ++steps)
        at = work.chain[at];
    int free = (at + 101) & kPositionMask;
    while (work.length[free] != 0)
        free = (free + 1) & kPositionMask;
    if (link) work.chain[at] = static_cast<uint16_t>(free);
    return free;
}

// 0: the end code came; 1: damaged.
int decode_old(DecoderWork& work, CodeReader& codes, Staging& staging) {
    std::memset(work.length, 0, sizeof work.length);
    std::memset(work.chain, 0, sizeof work.chain);
    // Position 0 is the end code and never a string's.
    work.length[0] = 1;
    work.prefix[0] = kNoPrefix;
    int entries = 1;
    for (int byte = 0; byte < 256; ++byte) {
        int at = old_position(work, kNoPredecessor, static_cast<uint8_t>(byte), true);
        define_byte(work, at, static_cast<uint8_t>(byte));
        ++entries;
    }
    int code;
    if (!codes.take(kOldCodeBits, code)) return 1;
    if (code == kOldEndCode) return 0;
    if (work.length[code] == 0) return 1;
    if (!staging.put_string(code)) return 0;
    int old = code;
    while (true) {
        if (!codes.take(kOldCodeBits, code)) return 1;
        if (code == kOldEndCode) return 0;
        uint8_t first;
        if (work.length[code] != 0) {
            first = work.first[code];
        } else {
            // The string about to be made arrives: its predecessor's string
            // and that string's first byte, which must go where it arrived.
            first = work.first[old];
            if (entries == kCodeCount ||
                old_position(work, static_cast<uint16_t>(old), first, false) != code) {
                return 1;
            }
        }
        if (entries < kCodeCount) {
            define(work, old_position(work, static_cast<uint16_t>(old), first, true), old, first,
                   staging.last_start);
            ++entries;
        }
        if (!staging.put_string(code)) return 0;
        old = code;
    }
}

// ---- the new version: codes in order, a hash table kept as the cruncher's

constexpr int kEndCode = 256;
constexpr int kResetCode = 257;
constexpr int kFirstFreeCode = 260;
constexpr int kFirstWidth = 9;
constexpr int kLastWidth = 12;
constexpr uint16_t kEmptySlot = 0xFFFF;

int first_slot(int prefix, uint8_t byte) {
    return ((byte << 4) ^ prefix) % kHashSlots;
}

// The next slot of a chain: each chain steps by the distance of its first
// slot from the end of the table.
int next_slot(int at, int first) {
    int step = first == 0 ? 1 : kHashSlots - first;
    at -= step;
    return at < 0 ? at + kHashSlots : at;
}

void place(DecoderWork& work, int code, int prefix, uint8_t byte) {
    int first = first_slot(prefix, byte);
    int at = first;
    while (work.slot[at] != kEmptySlot)
        at = next_slot(at, first);
    work.slot[at] = static_cast<uint16_t>(code);
}

// The hash table the cruncher made as it went, made at once when it is
// full: until then no code changes, and only then does the table decide.
void fill_slots(DecoderWork& work) {
    std::memset(work.slot, 0xFF, sizeof work.slot);
    for (int code = kFirstFreeCode; code < kCodeCount; ++code)
        place(work, code, work.prefix[code], work.last[code]);
}

// With the table full, the string (prefix, byte) takes over the code of the
// first string along its chain that was not sent since it was made; none,
// and it is not made.
void take_over(DecoderWork& work, int prefix, uint8_t byte, uint64_t written_at) {
    int first = first_slot(prefix, byte);
    for (int at = first; work.slot[at] != kEmptySlot; at = next_slot(at, first)) {
        int code = work.slot[at];
        if (!work.referenced[code]) {
            define(work, code, prefix, byte, written_at);
            return;
        }
    }
}

void empty_table(DecoderWork& work) {
    std::memset(work.length + kEndCode, 0, sizeof work.length[0] * (kCodeCount - kEndCode));
    std::memset(work.referenced, 0, sizeof work.referenced);
}

int decode_new(DecoderWork& work, CodeReader& codes, Staging& staging) {
    for (int byte = 0; byte < 256; ++byte)
        define_byte(work, byte, static_cast<uint8_t>(byte));
    empty_table(work);
    int next_code = kFirstFreeCode;
    int width = kFirstWidth;
    int old = -1;
    while (true) {
        int code;
        if (!codes.take(width, code)) return 1;
        if (code == kEndCode) return 0;
        if (code == kResetCode) {
            empty_table(work);
            next_code = kFirstFreeCode;
            width = kFirstWidth;
            old = -1;
            continue;
        }
        if (code > kResetCode && code < kFirstFreeCode) continue;
        if (old >= 0) {
            if (next_code < kCodeCount) {
                uint8_t first;
                if (work.length[code] != 0) {
                    first = work.first[code];
                } else if (code == next_code) {
                    first = work.first[old];
                } else {
                    return 1;
                }
                define(work, next_code, old, first, staging.last_start);
                work.referenced[next_code] = false;
                if (++next_code == kCodeCount) fill_slots(work);
            } else {
                if (work.length[code] == 0) return 1;
                take_over(work, old, work.first[code], staging.last_start);
            }
        } else if (work.length[code] == 0) {
            return 1;
        }
        if (!staging.put_string(code)) return 0;
        work.referenced[code] = true;
        old = code;
        if (next_code + 1 >= (1 << width) && width < kLastWidth) ++width;
    }
}

}  // namespace

bool scheme_of(uint8_t significant_revision, Scheme& scheme) {
    switch (significant_revision >> 4) {
        case 1:
            scheme = Scheme::kOld;
            return true;
        case 2:
            scheme = Scheme::kNew;
            return true;
        default:
            return false;
    }
}

DecodeResult decode_crunched(DecoderWork& work, Scheme scheme, bool checksum_follows,
                             codecs::BlockReader& input, codecs::BlockWriter& output) {
    CodeReader codes{input};
    RunLengthStage runs{output};
    Staging staging{work, runs};
    int ending = scheme == Scheme::kOld ? decode_old(work, codes, staging)
                                        : decode_new(work, codes, staging);
    DecodeResult result{};
    if (!runs.failed) staging.pass_on();
    result.write_failed = runs.failed;
    result.damaged = ending != 0;
    if (!runs.failed) runs.finish();
    result.checksum = runs.sum;
    result.size = runs.size;
    if (checksum_follows && !result.damaged && !result.write_failed) {
        int low = codes.next_whole_byte();
        int high = low < 0 ? -1 : codes.next_whole_byte();
        result.stored_checksum_read = high >= 0;
        result.stored_checksum = static_cast<uint16_t>(low | high << 8);
    }
    return result;
}

}  // namespace filecaddy::crunch
