// decoder.cpp -- fast decoding: a table resolves the next kLookupBits bits of
// the stream at once, codes longer than that continue bit by bit from the node
// the table names; the bits come from a 64-bit buffer filled from the input
// block several bytes at a time.
#include "filecaddy/squeeze/decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace filecaddy::squeeze {
namespace {

constexpr uint32_t kLookupSize = 1u << kLookupBits;
constexpr uint32_t kLookupMask = kLookupSize - 1;
// Entry layout: bits 0-4 the length of the first code (resolved) or
// kLookupBits, bit 5 set when resolved, bits 16-24 the first symbol or the
// node.  When the bits hold two whole codes of plain bytes (neither the
// repeat marker nor the end), bit 6 is set, bits 8-15 hold the second byte
// and bits 26-30 the length of both codes.
constexpr uint32_t kResolved = 0x20;
constexpr uint32_t kPair = 0x40;
constexpr int kDecodedEnd = kEndSymbol;

uint32_t resolved_entry(int symbol, int length) {
    return (static_cast<uint32_t>(symbol) << 16) | kResolved | static_cast<uint32_t>(length);
}

uint32_t partial_entry(int node) {
    return (static_cast<uint32_t>(node) << 16) | kLookupBits;
}

// A symbol that stands for itself in the plain bytes.
bool is_plain_byte(uint32_t entry) {
    uint32_t symbol = entry >> 16 & 0x1FF;
    return (entry & kResolved) && symbol < 256 && symbol != kRepeatMarker;
}

// Marks the entries whose bits begin with two codes of plain bytes.  The
// second code is looked up with the bits left after the first; it counts
// only when it lies wholly within them.
void pair_entries(LookupTable& table) {
    for (uint32_t i = 0; i < kLookupSize; ++i) {
        uint32_t first = table.entry[i];
        int length = static_cast<int>(first & 0x1F);
        if (!is_plain_byte(first) || length >= kLookupBits) continue;
        uint32_t second = table.entry[i >> length];
        int second_length = static_cast<int>(second & 0x1F);
        if (!is_plain_byte(second) || second_length > kLookupBits - length) continue;
        table.entry[i] = first | kPair | ((second >> 16 & 0xFF) << 8) |
                         (static_cast<uint32_t>(length + second_length) << 26);
    }
}

// Fills the entries whose first `depth` bits are `code` and lead to `node`.
// The depth stays below kLookupBits, so a tree with cycles cannot recurse on.
void fill_table(const DecodeTree& tree, LookupTable& table, int node, int depth, uint32_t code) {
    for (int side = 0; side < 2; ++side) {
        int child = tree.child[node][side];
        uint32_t path = code | (static_cast<uint32_t>(side) << depth);
        int length = depth + 1;
        if (child < 0) {
            uint32_t entry = resolved_entry(-(child + 1), length);
            for (uint32_t i = path; i < kLookupSize; i += 1u << length)
                table.entry[i] = entry;
        } else if (length == kLookupBits) {
            table.entry[path] = partial_entry(child);
        } else {
            fill_table(tree, table, child, length, path);
        }
    }
}

// The bits of the coded data, first bit lowest.  Holds `count` valid bits;
// the bits above them are zero.
struct BitBuffer {
    BlockReader& input;
    uint64_t bits = 0;
    int count = 0;

    // Tops the buffer up to at least 56 bits, or to what the input has left.
    void refill() {
        while (count <= 56) {
            if (input.position + 8 <= input.length) {
                uint64_t word;
                std::memcpy(&word, input.buffer + input.position, 8);
                if constexpr (std::endian::native == std::endian::big) word = byteswap(word);
                int take = (63 - count) >> 3;
                bits |= word << count;
                input.position += static_cast<uint32_t>(take);
                count += take * 8;
                bits &= (uint64_t{1} << count) - 1;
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

    static uint64_t byteswap(uint64_t v) {
        uint64_t r = 0;
        for (int i = 0; i < 8; ++i)
            r |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
        return r;
    }

    // The next symbol, or the end when the input ends inside its code.
    int decode(const DecodeTree& tree, const LookupTable& table) {
        if (count < kLookupBits) refill();
        uint32_t entry = table.entry[bits & kLookupMask];
        int length = static_cast<int>(entry & 0x1F);
        if (length > count) return kDecodedEnd;
        bits >>= length;
        count -= length;
        if (entry & kResolved) return static_cast<int>(entry >> 16 & 0x1FF);
        int node = static_cast<int>(entry >> 16 & 0x1FF);
        while (true) {
            if (count == 0) {
                refill();
                if (count == 0) return kDecodedEnd;
            }
            int bit = static_cast<int>(bits & 1);
            bits >>= 1;
            --count;
            int child = tree.child[node][bit];
            if (child < 0) return -(child + 1);
            node = child;
        }
    }
};

uint32_t sum_bytes(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += bytes[i];
    return sum;
}

}  // namespace

DecodeResult decode_data(const DecodeTree& tree, LookupTable& table, BlockReader& input,
                         BlockWriter& output) {
    fill_table(tree, table, 0, 0, 0);
    pair_entries(table);
    BitBuffer stream{input};
    uint32_t sum = 0;
    uint32_t size = 0;
    uint8_t last = 0;
    uint8_t* const begin = output.buffer;
    uint8_t* const end = output.buffer + kBlockSize;
    uint8_t* out = output.buffer + output.length;

    // Writes the full buffer; false when the write failed.
    auto flush = [&]() {
        sum += sum_bytes(begin, kBlockSize);
        size += kBlockSize;
        output.length = kBlockSize;
        bool written = output.flush();
        out = begin;
        return written;
    };

    while (true) {
        // Two plain bytes at once where the next bits hold them.
        if (stream.count < kLookupBits) stream.refill();
        uint32_t entry = table.entry[stream.bits & kLookupMask];
        int both = static_cast<int>(entry >> 26 & 0x1F);
        if ((entry & kPair) && both <= stream.count && end - out >= 2) {
            out[0] = static_cast<uint8_t>(entry >> 16);
            last = static_cast<uint8_t>(entry >> 8);
            out[1] = last;
            out += 2;
            stream.bits >>= both;
            stream.count -= both;
            continue;
        }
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
    sum += sum_bytes(begin, output.length);
    size += output.length;
    return {false, static_cast<uint16_t>(sum), size};
}

UnsqueezeOutcome unsqueeze_stream(DecoderWork& work, ByteInput& input, ByteOutput& output,
                                  const Buffers& buffers, bool use_reference) {
    UnsqueezeOutcome outcome{};
    BlockReader reader;
    reader.start(input, buffers.input);
    outcome.header = read_header(reader, work.header, work.tree);
    if (outcome.header != HeaderStatus::kOk) return outcome;
    BlockWriter writer;
    writer.start(output, buffers.output);
    DecodeResult result = use_reference ? reference_decode_data(work.tree, reader, writer)
                                        : decode_data(work.tree, work.table, reader, writer);
    outcome.write_failed = result.write_failed || !writer.flush();
    outcome.checksum = result.checksum;
    outcome.size = result.size;
    outcome.checksum_matches = result.checksum == work.header.checksum;
    return outcome;
}

}  // namespace filecaddy::squeeze
