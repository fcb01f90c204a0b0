// decoder.cpp -- fast decoding of CrLZH data.
//
// The tree: a symbol is found by walking from the root, one bit per level,
// through the array of first children.  After each symbol the frequencies on
// its path grow by one, from its leaf up: a node whose frequency passes that
// of the nodes above it in the array first trades places with the last node
// of its old frequency, so that the array stays in order.  That last node is
// kept for every frequency in `last_of`, so the trade costs the same however
// many nodes share the frequency (at the start all 315 leaves do).  The
// climb follows the nodes the walk passed until the first trade, so that
// each level need not wait for the parent of the one below it to be read.
//
// The bits come from a 64-bit word filled from the input block eight bytes
// at a time.  One fill is enough for a symbol and its position: the tree's
// frequencies stay below 0x8000 and sum up the tree, so no code in it is
// longer than 21 bits (a leaf d levels down needs a root of at least the
// (d + 2)th Fibonacci number), and a position takes at most 14.
//
// The bytes are decoded into one buffer that holds the history before them,
// so that a copy reads straight from behind where it writes; the history
// moves back to the front once kGatheredBytes have been handed out.
#include "filecaddy/codecs/crlzh/decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "filecaddy/codecs/checksum.h"

namespace filecaddy::crlzh {
namespace {

constexpr uint32_t kLeafBase = kNodeCount;
constexpr uint16_t kAboveEveryFrequency = 0xFFFF;
// A fill tops the word up to at least this many bits when the input has
// them; a symbol and its position need at most 21 + 14.
constexpr int kBitsForAStep = 36;
constexpr uint32_t kBufferFull = kLongestHistory + kGatheredBytes;

// ---- the fixed codes of a position's high bits

// By the next 8 bits of the data: the high bits in bits 0-5, the code's
// length from bit 8 up.
struct HighCodeTable {
    uint16_t entry[256];
};

constexpr HighCodeTable make_high_codes() {
    HighCodeTable table{};
    int code = 0;
    int value = 0;
    int length = kShortestHighCode;
    for (int count : kHighCodeCounts) {
        for (int i = 0; i < count; ++i, ++code, ++value) {
            int first = code << (8 - length);
            for (int j = 0; j < 1 << (8 - length); ++j)
                table.entry[first + j] = static_cast<uint16_t>(value | length << 8);
        }
        code <<= 1;
        ++length;
    }
    return table;
}

constexpr HighCodeTable kHighCodes = make_high_codes();

// ---- the tree

void note_last_nodes(Tree& tree) {
    for (uint32_t node = 0; node < kNodeCount; ++node)
        tree.last_of[tree.frequency[node]] = static_cast<uint16_t>(node);
}

void start_tree(Tree& tree) {
    for (uint32_t symbol = 0; symbol < kSymbolCount; ++symbol) {
        tree.frequency[symbol] = 1;
        tree.child[symbol] = static_cast<uint16_t>(kLeafBase + symbol);
        tree.parent[kLeafBase + symbol] = static_cast<uint16_t>(symbol);
    }
    for (uint32_t first = 0, node = kSymbolCount; node < kNodeCount; first += 2, ++node) {
        tree.frequency[node] =
            static_cast<uint16_t>(tree.frequency[first] + tree.frequency[first + 1]);
        tree.child[node] = static_cast<uint16_t>(first);
        tree.parent[first] = tree.parent[first + 1] = static_cast<uint16_t>(node);
    }
    tree.frequency[kNodeCount] = kAboveEveryFrequency;
    tree.parent[kRoot] = 0;
    note_last_nodes(tree);
}

// The leaves keep their order with half their frequencies (rounded up); the
// inner nodes are made again from the leaves two by two, lowest first, each
// placed after every node of its frequency or less.
[[gnu::noinline]] void rebuild(Tree& tree) {
    uint32_t leaves = 0;
    for (uint32_t node = 0; node < kNodeCount; ++node) {
        if (tree.child[node] < kLeafBase) continue;
        tree.frequency[leaves] = static_cast<uint16_t>((tree.frequency[node] + 1) / 2);
        tree.child[leaves] = tree.child[node];
        ++leaves;
    }
    for (uint32_t first = 0, made = kSymbolCount; made < kNodeCount; first += 2, ++made) {
        uint16_t frequency =
            static_cast<uint16_t>(tree.frequency[first] + tree.frequency[first + 1]);
        uint32_t at = made;
        while (tree.frequency[at - 1] > frequency)
            --at;
        size_t moved = (made - at) * sizeof(uint16_t);
        std::memmove(&tree.frequency[at + 1], &tree.frequency[at], moved);
        std::memmove(&tree.child[at + 1], &tree.child[at], moved);
        tree.frequency[at] = frequency;
        tree.child[at] = static_cast<uint16_t>(first);
    }
    for (uint32_t node = 0; node < kNodeCount; ++node) {
        uint32_t child = tree.child[node];
        tree.parent[child] = static_cast<uint16_t>(node);
        if (child < kLeafBase) tree.parent[child + 1] = static_cast<uint16_t>(node);
    }
    note_last_nodes(tree);
}

// The nodes the walk to a leaf passed, from the root (at 1) to the leaf's
// own node (at `depth`).
struct Path {
    uint16_t node[kSymbolCount + 1];
    uint32_t depth;
};

// One more of the node: it first trades places with the last node of its
// frequency when that is another.  Returns where the node is now.
inline uint32_t count_node(Tree& tree, uint32_t node) {
    uint32_t frequency = tree.frequency[node];
    if (tree.frequency[node + 1] == frequency) [[unlikely]] {
        // The two subtrees trade places; both nodes keep `frequency`.
        uint32_t last = tree.last_of[frequency];
        uint32_t mine = tree.child[node];
        uint32_t theirs = tree.child[last];
        tree.parent[mine] = static_cast<uint16_t>(last);
        if (mine < kLeafBase) tree.parent[mine + 1] = static_cast<uint16_t>(last);
        tree.parent[theirs] = static_cast<uint16_t>(node);
        if (theirs < kLeafBase) tree.parent[theirs + 1] = static_cast<uint16_t>(node);
        tree.child[last] = static_cast<uint16_t>(mine);
        tree.child[node] = static_cast<uint16_t>(theirs);
        node = last;
    }
    tree.frequency[node] = static_cast<uint16_t>(frequency + 1);
    // A frequency no node has any more keeps a stale entry: it is only read
    // again once a node has it.
    tree.last_of[frequency] = static_cast<uint16_t>(node - 1);
    if (tree.frequency[node + 1] != frequency + 1)
        tree.last_of[frequency + 1] = static_cast<uint16_t>(node);
    return node;
}

// One more of the symbol whose leaf the walk along `path` reached.  Until
// a node trades places its parent is the node before it on the path, known
// without waiting for the count below it; after a trade the climb goes by
// the parents.
inline void count_symbol(Tree& tree, uint32_t symbol, const Path& path) {
    uint32_t node;
    if (tree.frequency[kRoot] == kRebuildFrequency) [[unlikely]] {
        rebuild(tree);
        node = tree.parent[kLeafBase + symbol];
    } else {
        uint32_t at = path.depth;
        while (true) {
            node = path.node[at];
            if (tree.frequency[node + 1] == tree.frequency[node]) break;
            count_node(tree, node);
            if (--at == 0) return;
        }
    }
    do {
        node = tree.parent[count_node(tree, node)];
    } while (node != 0);
}

// ---- the bits

struct Bits {
    uint64_t word;
    int count;
};

// Eight bytes of the data, the first highest.
inline uint64_t load_bits(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// Tops the word up a byte at a time across the end of a block, to 56 bits
// or what the input has left.
[[gnu::noinline]] Bits refill_slowly(BlockReader& input, Bits bits) {
    while (bits.count <= 56) {
        if (input.position == input.length && !input.refill()) break;
        bits.word |= uint64_t{input.buffer[input.position++]} << (56 - bits.count);
        bits.count += 8;
    }
    return bits;
}

inline void refill(BlockReader& input, uint64_t& word, int& count) {
    if (input.position + 8 <= input.length) [[likely]] {
        word |= load_bits(input.buffer + input.position) >> count;
        input.position += static_cast<uint32_t>((63 - count) >> 3);
        count |= 56;
        return;
    }
    Bits bits = refill_slowly(input, {word, count});
    word = bits.word;
    count = bits.count;
}

// ---- the data

// `length` bytes from `from`, which stands `distance` bytes before `out`;
// writes up to 7 bytes past them.
inline void copy_back(uint8_t* out, const uint8_t* from, uint32_t length, uint32_t distance) {
    if (distance >= 8) {
        for (uint32_t i = 0; i < length; i += 8)
            std::memcpy(out + i, from + i, 8);
        return;
    }
    for (uint32_t i = 0; i < length; ++i)
        out[i] = from[i];
}

// The stored sum after the end code, from the next byte boundary.
void read_stored_checksum(Decoder& decoder, BlockReader& input, uint64_t word, int count) {
    word <<= count & 7;
    count &= ~7;
    if (count < 16) {
        Bits bits = refill_slowly(input, {word, count});
        word = bits.word;
        count = bits.count;
    }
    decoder.stored_checksum_read = count >= 16;
    if (decoder.stored_checksum_read)
        decoder.stored_checksum = static_cast<uint16_t>(word >> 56 | ((word >> 48) & 0xFF) << 8);
}

// Decodes steps until the buffer holds bytes up to `limit` (a copy may run
// past it by up to kCopyOverrun) or the data ends.
void decode_steps(Decoder& decoder, BlockReader& input, uint32_t limit) {
    Tree& tree = decoder.tree;
    uint8_t* out = decoder.text + decoder.decoded;
    uint8_t* const end = decoder.text + limit;
    uint64_t word = decoder.bits;
    int count = decoder.bit_count;
    const int low_bits = low_position_bits(decoder.version);
    Path path;

    while (out < end) {
        if (count < kBitsForAStep) refill(input, word, count);
        uint32_t node = kRoot;
        path.depth = 1;
        path.node[1] = kRoot;
        while (true) {
            uint32_t below = tree.child[node];
            if (below >= kLeafBase) break;
            node = below + static_cast<uint32_t>(word >> 63);
            word <<= 1;
            --count;
            path.node[++path.depth] = static_cast<uint16_t>(node);
        }
        // Past the last bit of the input: it ended inside this code.
        if (count < 0) [[unlikely]] {
            decoder.ended = true;
            break;
        }
        uint32_t symbol = tree.child[node] - kLeafBase;
        count_symbol(tree, symbol, path);
        if (symbol < kEndSymbol) {
            *out++ = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == kEndSymbol) [[unlikely]] {
            decoder.ended = decoder.reached_end_code = true;
            read_stored_checksum(decoder, input, word, count);
            break;
        }
        uint32_t length = symbol - kFirstLengthSymbol + kShortestCopy;
        uint32_t high = kHighCodes.entry[word >> 56];
        int code_length = static_cast<int>(high >> 8);
        int used = code_length + low_bits;
        if (count < used) [[unlikely]] {
            decoder.ended = true;
            break;
        }
        uint32_t distance = ((high & 0x3F) << low_bits |
                             static_cast<uint32_t>((word << code_length) >> (64 - low_bits))) +
                            1;
        word <<= used;
        count -= used;
        copy_back(out, out - distance, length, distance);
        out += length;
    }
    decoder.bits = word;
    decoder.bit_count = count;
    decoder.decoded = static_cast<uint32_t>(out - decoder.text);
}

}  // namespace

bool version_of(uint8_t significant_revision, Version& version) {
    switch (significant_revision >> 4) {
        case 1:
            version = Version::k1;
            return true;
        case 2:
            version = Version::k2;
            return true;
        default:
            return false;
    }
}

void start_decoding(Decoder& decoder, Version version) {
    start_tree(decoder.tree);
    std::memset(decoder.text, kHistoryFill, kLongestHistory);
    decoder.bits = 0;
    decoder.bit_count = 0;
    decoder.decoded = decoder.handed = kLongestHistory;
    decoder.version = version;
    decoder.ended = decoder.reached_end_code = false;
    decoder.stored_checksum_read = false;
    decoder.stored_checksum = 0;
}

uint32_t decode_some(Decoder& decoder, BlockReader& input, uint8_t* out, uint32_t room) {
    uint32_t given = 0;
    while (true) {
        uint32_t take = std::min(decoder.decoded - decoder.handed, room - given);
        std::memcpy(out + given, decoder.text + decoder.handed, take);
        decoder.handed += take;
        given += take;
        if (given == room || decoder.ended) return given;
        if (decoder.decoded >= kBufferFull) {
            std::memcpy(decoder.text, decoder.text + decoder.decoded - kLongestHistory,
                        kLongestHistory);
            decoder.decoded = decoder.handed = kLongestHistory;
        }
        decode_steps(decoder, input, std::min(kBufferFull, decoder.decoded + (room - given)));
    }
}

DecodeResult decode_data(Decoder& decoder, Version version, BlockReader& input,
                         BlockWriter& output) {
    start_decoding(decoder, version);
    DecodeResult result{};
    uint32_t sum = 0;
    while (!decoder.ended) {
        if (output.length == kBlockSize && !output.flush()) {
            result.write_failed = true;
            break;
        }
        uint8_t* at = output.buffer + output.length;
        uint32_t got = decode_some(decoder, input, at, kBlockSize - output.length);
        sum += codecs::sum_bytes(at, got);
        result.size += got;
        output.length += got;
    }
    result.checksum = static_cast<uint16_t>(sum);
    result.damaged = !decoder.reached_end_code;
    result.stored_checksum_read = decoder.stored_checksum_read;
    result.stored_checksum = decoder.stored_checksum;
    return result;
}

}  // namespace filecaddy::crlzh
