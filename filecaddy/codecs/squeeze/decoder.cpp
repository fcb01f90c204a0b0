// decoder.cpp -- fast decoding: one look at the next kLookBits bits of the
// stream tells how many plain bytes begin there (up to kBytesPerLook) and how
// many bits their codes take; the bytes themselves come from the table of
// first codes over kFirstCodeBits bits, off the path from one look to the next.
// The repeat marker, the end and codes that no look holds go one symbol at a
// time through the first codes, and codes longer than kFirstCodeBits bit by bit
// from the node that table names.  The bits come from a 64-bit buffer filled
// from the input block eight bytes at a time.
//
// The first codes are filled for each file; a look is gathered the first
// time the stream shows its bits, so that a short file does not pay for the
// whole table.
#include "filecaddy/codecs/squeeze/decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "filecaddy/codecs/checksum.h"

namespace filecaddy::squeeze {
namespace {

constexpr uint32_t kFirstCodeSize = 1u << kFirstCodeBits;
constexpr uint64_t kFirstCodeMask = kFirstCodeSize - 1;
constexpr uint64_t kLookMask = (uint64_t{1} << kLookBits) - 1;
// LookupTable::first: bits 0-8 the symbol, or the node when the code is
// longer than kFirstCodeBits; kResolved when it is the symbol; the code's
// length (kFirstCodeBits for a node) from bit kLengthShift up.
constexpr uint16_t kResolved = 0x200;
constexpr int kLengthShift = 12;
// LookupTable::look: the bits below kCountShift, the count of bytes above.
constexpr int kCountShift = 6;
constexpr uint32_t kLookBitsMask = (1u << kCountShift) - 1;
static_assert(kLookBits <= static_cast<int>(kLookBitsMask) && kBytesPerLook < 4);
constexpr int kDecodedEnd = kEndSymbol;
// The looks taken for one fill of the bit buffer: each uses at most kLookBits
// of the at least 56 bits a fill leaves, and a whole look must be left for
// the first look of the next fill.
constexpr int kLooksPerFill = 2;
static_assert((kLooksPerFill + 1) * kLookBits <= 56);

struct FirstCode {
    int value;  // symbol or node
    bool resolved;
    int length;

    bool is_plain_byte() const { return resolved && value < 256 && value != kRepeatMarker; }
};

FirstCode first_code(uint16_t first) {
    return {first & 0x1FF, (first & kResolved) != 0, first >> kLengthShift};
}

uint16_t first_field(int value, bool resolved, int length) {
    return static_cast<uint16_t>(value | (resolved ? kResolved : 0) | length << kLengthShift);
}

// Fills the first codes of the entries whose first `depth` bits are `code`
// and lead to `node`.  The depth stays below kFirstCodeBits, so a tree with
// cycles cannot recurse on.
void fill_first_codes(const DecodeTree& tree, LookupTable& table, int node, int depth,
                      uint32_t code) {
    for (int side = 0; side < 2; ++side) {
        int child = tree.child[node][side];
        uint32_t path = code | (static_cast<uint32_t>(side) << depth);
        int length = depth + 1;
        if (child < 0) {
            uint16_t first = first_field(-(child + 1), true, length);
            for (uint32_t i = path; i < kFirstCodeSize; i += 1u << length)
                table.first[i] = first;
        } else if (length == kFirstCodeBits) {
            table.first[path] = first_field(child, false, kFirstCodeBits);
        } else {
            fill_first_codes(tree, table, child, length, path);
        }
    }
}

// Gathers the look with bits `look` from the first codes: after the codes
// taken so far, the rest of the bits give the first code that comes next,
// which counts only when it lies wholly within the rest.  False when the
// look begins with no plain byte.
bool gather_look(LookupTable& table, uint32_t look) {
    int count = 0;
    int used = 0;
    while (count < kBytesPerLook) {
        FirstCode next = first_code(table.first[(look >> used) & kFirstCodeMask]);
        if (!next.is_plain_byte() || used + next.length > kLookBits) break;
        ++count;
        used += next.length;
    }
    table.look[look] = static_cast<uint8_t>(used | count << kCountShift);
    return count > 0;
}

// Eight bytes of the stream as bits, the first byte lowest.
uint64_t load_bits(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i)
            swapped |= ((word >> (8 * i)) & 0xFF) << (8 * (7 - i));
        word = swapped;
    }
    return word;
}

// Stores the four bytes of `word`, the lowest first.
void store_bytes(uint8_t* out, uint32_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        word = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
    }
    std::memcpy(out, &word, 4);
}

// The bits of the coded data, first bit lowest.  Holds `count` valid bits,
// at most 63; the bits above them are zero or the bits that follow in the
// stream, so that filling them again changes nothing.
struct BitBuffer {
    BlockReader& input;
    uint64_t bits = 0;
    int count = 0;

    // Tops the buffer up to at least 56 bits, or to what the input has left,
    // across the end of a block.
    void refill() {
        while (count < 56) {
            if (input.position + 8 <= input.length) {
                bits |= load_bits(input.buffer + input.position) << count;
                input.position += static_cast<uint32_t>((63 - count) >> 3);
                count |= 56;
                return;
            }
            if (input.position < input.length) {
                bits |= uint64_t{input.buffer[input.position++]} << count;
                count += 8;
                continue;
            }
            if (!input.refill()) return;
        }
    }

    void skip(int length) {
        bits >>= length;
        count -= length;
    }

    // The next symbol, or the end when the input ends inside its code.
    int decode(const DecodeTree& tree, const LookupTable& table) {
        if (count < kFirstCodeBits) refill();
        FirstCode first = first_code(table.first[bits & kFirstCodeMask]);
        if (first.length > count) return kDecodedEnd;
        skip(first.length);
        if (first.resolved) return first.value;
        int node = first.value;
        while (true) {
            if (count == 0) {
                refill();
                if (count == 0) return kDecodedEnd;
            }
            int bit = static_cast<int>(bits & 1);
            skip(1);
            int child = tree.child[node][bit];
            if (child < 0) return -(child + 1);
            node = child;
        }
    }
};

// Takes plain bytes by looks while the input block holds eight more bytes
// and the output has room up to `out_limit`, stopping at the first look
// that yields none; returns where the output stands.  The bits, the count
// and the input position stay in locals, since the bytes stored through
// `out` could otherwise be taken to change them.
uint8_t* decode_plain_run(const LookupTable& table, BitBuffer& stream, uint8_t* out,
                          const uint8_t* out_limit) {
    BlockReader& input = stream.input;
    if (input.length < input.position + 8) return out;
    const uint8_t* in = input.buffer + input.position;
    const uint8_t* const in_limit = input.buffer + input.length - 8;
    uint64_t bits = stream.bits;
    int count = stream.count;
    // One look at `bits_of_look`, the low bits of the buffer: false, with
    // nothing taken, when it has no plain byte.  It stores four bytes,
    // however few it keeps: the second and third are the first codes of what
    // follows the first and the second, which are wrong only where the look
    // does not keep them, and the fourth is 0.
    auto look = [&](uint32_t bits_of_look) __attribute__((always_inline)) {
        uint32_t code = table.look[bits_of_look];
        uint32_t first = table.first[bits_of_look & kFirstCodeMask];
        uint32_t after_first = first >> kLengthShift;
        uint32_t second = table.first[(bits_of_look >> after_first) & kFirstCodeMask];
        uint32_t after_second = after_first + (second >> kLengthShift);
        uint32_t third = table.first[(bits_of_look >> after_second) & kFirstCodeMask];
        store_bytes(out, (first & 0xFF) | (second & 0xFF) << 8 | (third & 0xFF) << 16);
        out += code >> kCountShift;
        bits >>= code & kLookBitsMask;
        count -= static_cast<int>(code & kLookBitsMask);
        return code != 0;
    };
    auto fill = [&]() __attribute__((always_inline)) {
        bits |= load_bits(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
    };
    // The buffer holds a whole look before each fill.  The first look of a
    // fill is taken from the bits before the fill, which does not change
    // them, so that the fill waits on nothing the looks wait for.
    if (count < kLookBits) fill();
    while (in <= in_limit && out <= out_limit) {
        uint32_t first_look = static_cast<uint32_t>(bits & kLookMask);
        fill();
        if (!look(first_look) || !look(static_cast<uint32_t>(bits & kLookMask))) break;
    }
    input.position = static_cast<uint32_t>(in - input.buffer);
    stream.bits = bits;
    stream.count = count;
    return out;
}

}  // namespace

DecodeResult decode_data(const DecodeTree& tree, LookupTable& table, BlockReader& input,
                         BlockWriter& output) {
    fill_first_codes(tree, table, 0, 0, 0);
    std::memset(table.look, 0, sizeof table.look);
    BitBuffer stream{input};
    uint32_t sum = 0;
    uint32_t size = 0;
    uint8_t last = 0;
    uint8_t* const begin = output.buffer;
    uint8_t* const end = output.buffer + kBlockSize;
    // The last look of a fill stores four bytes from where the ones before
    // it left the output.
    const uint8_t* const run_limit = end - (kLooksPerFill - 1) * kBytesPerLook - 4;
    uint8_t* out = output.buffer + output.length;

    // Writes the full buffer; false when the write failed.
    auto flush = [&]() {
        sum += codecs::sum_bytes(begin, kBlockSize);
        size += kBlockSize;
        output.length = kBlockSize;
        bool written = output.flush();
        out = begin;
        return written;
    };

    while (true) {
        uint8_t* run_start = out;
        out = decode_plain_run(table, stream, out, run_limit);
        if (out != run_start) last = out[-1];
        // A run that stopped at a look not gathered yet goes on once it is.
        uint32_t look = static_cast<uint32_t>(stream.bits & kLookMask);
        if (table.look[look] == 0 && gather_look(table, look)) continue;

        int symbol = stream.decode(tree, table);
        if (symbol == kDecodedEnd) break;
        if (symbol != kRepeatMarker) {
            if (out == end && !flush()) return {true, static_cast<uint16_t>(sum), size};
            last = static_cast<uint8_t>(symbol);
            *out++ = last;
            continue;
        }
        int count = stream.decode(tree, table);
        if (count == kDecodedEnd) break;
        if (count == 0) {
            if (out == end && !flush()) return {true, static_cast<uint16_t>(sum), size};
            *out++ = kRepeatMarker;
            continue;
        }
        // The byte before the marker occurs `count` times in all; a count of
        // 1 still gives one more.
        int copies = std::max(count - 1, 1);
        while (copies > 0) {
            if (out == end && !flush()) return {true, static_cast<uint16_t>(sum), size};
            int room = static_cast<int>(end - out);
            int run = std::min(copies, room);
            std::memset(out, last, static_cast<size_t>(run));
            out += run;
            copies -= run;
        }
    }
    output.length = static_cast<uint32_t>(out - begin);
    sum += codecs::sum_bytes(begin, output.length);
    size += output.length;
    return {false, static_cast<uint16_t>(sum), size};
}

}  // namespace filecaddy::squeeze
