// encoder.cpp -- the squeeze encoder: repeat coding, counting, a prefix-code
// tree whose tie-breaks and rescaling fix every byte of the output, the
// header, and the packing of the codes.
#include "filecaddy/codecs/squeeze/encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filecaddy::squeeze {
namespace {

constexpr uint16_t kMaxWeight = 65535;
constexpr int kCountTables = 8;
constexpr int kFirstInnerNode = kSymbolCount;

// The sum of `count` bytes, modulo 2^32.
uint32_t byte_sum(const uint8_t* p, size_t count) {
    uint32_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        wide = _mm_add_epi64(wide, _mm_sad_epu8(bytes, _mm_setzero_si128()));
    }
    sum = static_cast<uint32_t>(_mm_cvtsi128_si32(wide)) +
          static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(wide, 8)));
#endif
    for (; i < count; ++i)
        sum += p[i];
    return sum;
}

// The input as a pass reads it, traced on the way: its length and the CRC-32
// of its bytes, so that the second pass can tell whether it read the bytes
// the first one counted; with `summing`, the sum of the bytes for the header.
class TracingInput final : public ByteInput {
  public:
    TracingInput(ByteInput& inner, bool summing) : inner_(inner), summing_(summing) {}
    int32_t read(uint8_t* buffer, uint32_t count) override {
        int32_t got = inner_.read(buffer, count);
        if (got <= 0) return got;
        if (summing_) sum_ += byte_sum(buffer, static_cast<size_t>(got));
        trace_.bytes += static_cast<uint64_t>(got);
        trace_.crc = libdeflate_crc32(trace_.crc, buffer, static_cast<size_t>(got));
        return got;
    }
    bool rewind() override { return inner_.rewind(); }
    uint16_t sum() const { return static_cast<uint16_t>(sum_); }
    const InputTrace& trace() const { return trace_; }

  private:
    ByteInput& inner_;
    bool summing_;
    uint32_t sum_ = 0;
    InputTrace trace_{};
};

// Tree a is heavier than tree b by weight, then by depth; trees equal in both
// keep their order.
bool heavier(const EncoderState& s, int a, int b) {
    const TreeNode& x = s.node[a];
    const TreeNode& y = s.node[b];
    return x.weight > y.weight || (x.weight == y.weight && x.depth > y.depth);
}

void sift_down(EncoderState& s, int top, int bottom) {
    while (true) {
        int k = 2 * top + 1;
        if (k > bottom) return;
        if (k < bottom && heavier(s, s.heap[k], s.heap[k + 1])) ++k;
        if (!heavier(s, s.heap[top], s.heap[k])) return;
        int16_t swap = s.heap[top];
        s.heap[top] = s.heap[k];
        s.heap[k] = swap;
        top = k;
    }
}

void make_heap(EncoderState& s) {
    for (int i = (s.heap_length - 2) / 2; i >= 0 && s.heap_length >= 2; --i) {
        sift_down(s, i, s.heap_length - 1);
    }
}

// Joins the two lightest trees until one is left; it becomes the root.
void build_tree(EncoderState& s) {
    int next_free = kFirstInnerNode;
    while (s.heap_length > 1) {
        int first = s.heap[0];
        --s.heap_length;
        s.heap[0] = s.heap[s.heap_length];
        sift_down(s, 0, s.heap_length - 1);
        int second = s.heap[0];
        TreeNode& parent = s.node[next_free];
        parent.first = static_cast<int16_t>(first);
        parent.second = static_cast<int16_t>(second);
        parent.weight = static_cast<uint16_t>(s.node[first].weight + s.node[second].weight);
        uint8_t deeper =
            s.node[first].depth > s.node[second].depth ? s.node[first].depth : s.node[second].depth;
        parent.depth = static_cast<uint8_t>(deeper + 1);
        s.heap[0] = static_cast<int16_t>(next_free);
        ++next_free;
        sift_down(s, 0, s.heap_length - 1);
    }
    s.root = s.heap[0];
}

// Gives every leaf below `n` its code; false as soon as a code would be
// longer than 16 bits.  An inner node at level 16 has its leaves below that,
// so the walk stops there instead of descending further.
bool assign_codes(EncoderState& s, int level, int n) {
    const TreeNode& t = s.node[n];
    if (t.first == kNoChild && t.second == kNoChild) {
        s.code_length[n] = static_cast<uint8_t>(level);
        uint32_t mask = (uint32_t{1} << level) - 1;
        s.code[n] = static_cast<uint16_t>(s.path & mask);
        return level <= kMaxCodeBits;
    }
    if (level >= kMaxCodeBits) return false;
    if (t.first != kNoChild) {
        s.path = static_cast<uint16_t>(s.path & ~(1u << level));
        if (!assign_codes(s, level + 1, t.first)) return false;
    }
    if (t.second != kNoChild) {
        s.path = static_cast<uint16_t>(s.path | (1u << level));
        if (!assign_codes(s, level + 1, t.second)) return false;
    }
    return true;
}

bool put_word(BlockWriter& out, int value) {
    return out.put(static_cast<uint8_t>(value & 0xFF)) &&
           out.put(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The file's child value for tree child `child`: a leaf as -(symbol + 1), an
// inner node by its distance from the root, which is its file node index.
int stored_child(const EncoderState& s, int child) {
    return child < kFirstInnerNode ? -(child + 1) : s.root - child;
}

bool write_header(const EncoderState& s, const char* name, BlockWriter& out) {
    if (!put_word(out, kSignature) || !put_word(out, s.checksum)) return false;
    if (name[0] != '\0' && name[1] == ':') name += 2;
    size_t length = std::strlen(name);
    if (length > kStoredNameSize - 1) length = kStoredNameSize - 1;
    for (size_t i = 0; i < length; ++i) {
        if (!out.put(static_cast<uint8_t>(name[i]))) return false;
    }
    if (!out.put(0)) return false;
    int node_count = s.root >= kFirstInnerNode ? s.root - kEndSymbol : 0;
    if (!put_word(out, node_count)) return false;
    for (int k = 0; k < node_count; ++k) {
        const TreeNode& t = s.node[s.root - k];
        if (!put_word(out, stored_child(s, t.first)) || !put_word(out, stored_child(s, t.second))) {
            return false;
        }
    }
    return true;
}

// Eight bytes of `bits` at `out`, the lowest first.
void store_bits(uint8_t* out, uint64_t bits) {
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<uint8_t>(bits >> (8 * i));
    } else {
        std::memcpy(out, &bits, 8);
    }
}

// The coding pass: the codes of the repeat-coded input, end symbol included,
// packed from the lowest bit of each byte up; the last byte is padded with
// zero bits.  False when a write failed.
//
// Fewer than 8 bits wait in `pending` between symbols.  While the block has
// room for eight more bytes, codes join them and all eight are stored at
// once, the whole bytes among them kept: one code at a time for the symbols
// of runs and markers, `group` codes at a time for a stretch of bytes that
// stand for themselves, `group` being as many codes of the longest length as
// fit in the 57 bits above the pending ones.  Near the end of the block the
// whole bytes go one at a time, so that every block written is full.
template <int group>
bool pack_codes(const EncoderState& s, BlockReader& input, BlockWriter& out) {
    uint64_t pending = 0;
    unsigned pending_bits = 0;
    uint8_t* next = out.buffer + out.length;
    uint8_t* const room_limit = out.buffer + kBlockSize - 8;
    bool written = true;
    const uint16_t* const code = s.code;
    const uint8_t* const length = s.code_length;
    auto put_symbol = [&](int symbol) __attribute__((always_inline)) {
        pending |= uint64_t{code[symbol]} << pending_bits;
        pending_bits += length[symbol];
        if (next <= room_limit) [[likely]] {
            store_bits(next, pending);
            next += pending_bits >> 3;
            pending >>= pending_bits & ~7u;
            pending_bits &= 7;
            return true;
        }
        out.length = static_cast<uint32_t>(next - out.buffer);
        for (; written && pending_bits >= 8; pending_bits -= 8) {
            written = out.put(static_cast<uint8_t>(pending));
            pending >>= 8;
        }
        next = out.buffer + out.length;
        return written;
    };
    auto put_plain = [&](const uint8_t* p, size_t count) __attribute__((always_inline)) {
        while (count > 0) {
            // A code is at most two bytes long: this many fit before the
            // last store of eight bytes would leave the block.
            size_t room = next <= room_limit ? static_cast<size_t>(room_limit - next) / 2 : 0;
            size_t take = std::min(count, room) / group * group;
            if (take == 0) {
                if (!put_symbol(*p++)) return false;
                --count;
                continue;
            }
            uint64_t bits = pending;
            unsigned used = pending_bits;
            uint8_t* to = next;
            for (const uint8_t* stop = p + take; p != stop; p += group) {
                for (int i = 0; i < group; ++i) {
                    bits |= uint64_t{code[p[i]]} << used;
                    used += length[p[i]];
                }
                store_bits(to, bits);
                to += used >> 3;
                bits >>= used & ~7u;
                used &= 7;
            }
            pending = bits;
            pending_bits = used;
            next = to;
            count -= take;
        }
        return true;
    };
    repeat_code(input, put_symbol, put_plain);
    out.length = static_cast<uint32_t>(next - out.buffer);
    if (written && pending_bits > 0) written = out.put(static_cast<uint8_t>(pending));
    return written;
}

bool pack_all_codes(const EncoderState& s, BlockReader& input, BlockWriter& out) {
    int longest = 1;
    for (uint8_t bits : s.code_length)
        longest = std::max<int>(longest, bits);
    switch (std::min(57 / longest, 8)) {
        case 3:
            return pack_codes<3>(s, input, out);
        case 4:
            return pack_codes<4>(s, input, out);
        case 5:
            return pack_codes<5>(s, input, out);
        case 6:
            return pack_codes<6>(s, input, out);
        case 7:
            return pack_codes<7>(s, input, out);
        default:
            return pack_codes<8>(s, input, out);
    }
}

// Counts bytes into eight tables in turn, so that a byte that comes again
// soon does not wait for its own count.
void count_bytes(uint64_t (&counts)[kCountTables][kSymbolCount], const uint8_t* p, size_t count) {
    for (; count >= 8; p += 8, count -= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        ++counts[0][x & 0xFF];
        ++counts[1][x >> 8 & 0xFF];
        ++counts[2][x >> 16 & 0xFF];
        ++counts[3][x >> 24 & 0xFF];
        ++counts[4][x >> 32 & 0xFF];
        ++counts[5][x >> 40 & 0xFF];
        ++counts[6][x >> 48 & 0xFF];
        ++counts[7][x >> 56];
    }
    for (; count > 0; --count)
        ++counts[0][*p++];
}

}  // namespace

size_t plain_bytes(const uint8_t* p, size_t count, int last) {
    if (count < 2 || p[0] == kRepeatMarker || (p[0] == last && p[1] == last)) return 0;
    size_t i = 1;
#if defined(__SSE2__)
    // Sixteen at a time, each against the bytes before and after it.
    const __m128i marker = _mm_set1_epi8(static_cast<char>(kRepeatMarker));
    for (; i + 17 <= count; i += 16) {
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        __m128i row = _mm_and_si128(_mm_cmpeq_epi8(here, before), _mm_cmpeq_epi8(here, after));
        __m128i stop = _mm_or_si128(row, _mm_cmpeq_epi8(here, marker));
        if (int mask = _mm_movemask_epi8(stop); mask != 0) {
            return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; i + 1 < count; ++i) {
        if (p[i] == kRepeatMarker || (p[i] == p[i - 1] && p[i + 1] == p[i])) return i;
    }
    return i;
}

bool count_symbols(EncoderState& s, ByteInput& input, uint8_t* block) {
    for (TreeNode& n : s.node)
        n = {0, 0, kNoChild, kNoChild};
    TracingInput tracing(input, true);
    BlockReader reader;
    reader.start(tracing, block);
    // Counted in full and cut to 65535 afterwards, which is the same as
    // stopping each count there.
    uint64_t counts[kCountTables][kSymbolCount] = {};
    repeat_code(
        reader,
        [&](int symbol) __attribute__((always_inline)) {
            ++counts[0][symbol];
            return true;
        },
        [&](const uint8_t* p, size_t count) __attribute__((always_inline)) {
            count_bytes(counts, p, count);
            return true;
        });
    for (int i = 0; i < kSymbolCount; ++i) {
        uint64_t count = 0;
        for (const uint64_t* table : counts)
            count += table[i];
        s.node[i].weight = static_cast<uint16_t>(count < kMaxWeight ? count : kMaxWeight);
    }
    s.checksum = tracing.sum();
    s.counted = tracing.trace();
    return !reader.failed;
}

void scale_weights(EncoderState& s, uint16_t ceiling) {
    int divisor;
    bool raised;
    do {
        uint16_t sum = 0;
        int overflows = 0;
        for (int i = 0; i < kSymbolCount; ++i) {
            uint16_t weight = s.node[i].weight;
            if (static_cast<uint16_t>(ceiling - sum) < weight) ++overflows;
            sum = static_cast<uint16_t>(sum + weight);
        }
        divisor = overflows + 1;
        raised = false;
        for (int i = 0; i < kSymbolCount; ++i) {
            uint16_t weight = s.node[i].weight;
            if (weight > 0 && weight < divisor) {
                s.node[i].weight = static_cast<uint16_t>(divisor);
                raised = true;
            }
        }
    } while (raised);
    if (divisor > 1) {
        for (int i = 0; i < kSymbolCount; ++i) {
            s.node[i].weight = static_cast<uint16_t>(s.node[i].weight / divisor);
        }
    }
}

int build_codes(EncoderState& s) {
    uint16_t ceiling = kMaxWeight;
    int retries = 0;
    while (true) {
        if (ceiling != kMaxWeight) ++retries;
        scale_weights(s, ceiling);
        ceiling = static_cast<uint16_t>(ceiling / 2);
        s.heap_length = 0;
        for (int i = 0; i < kSymbolCount; ++i) {
            if (s.node[i].weight == 0) continue;
            s.node[i].depth = 0;
            s.heap[s.heap_length++] = static_cast<int16_t>(i);
        }
        make_heap(s);
        build_tree(s);
        std::memset(s.code_length, 0, sizeof s.code_length);
        if (assign_codes(s, 0, s.root)) return retries;
    }
}

SqueezeResult squeeze_stream(EncoderState& s, ByteInput& input, ByteOutput& output,
                             const char* name, const Buffers& buffers, ProgressFn progress) {
    auto say = [progress](const char* text) {
        if (progress != nullptr) progress(text);
    };
    BlockWriter writer;
    writer.start(output, buffers.output);
    say("Scanning, ");
    if (!count_symbols(s, input, buffers.input)) return SqueezeResult::kReadFailed;
    say("Analyzing, ");
    int retries = build_codes(s);
    for (int i = 0; i < retries; ++i)
        say("Rescaling, ");
    if (!input.rewind()) return SqueezeResult::kRewindFailed;
    if (!write_header(s, name, writer)) return SqueezeResult::kWriteFailed;
    say("Squeezing, ");
    TracingInput tracing(input, false);
    BlockReader reader;
    reader.start(tracing, buffers.input);
    bool packed = pack_all_codes(s, reader, writer);
    if (reader.failed) return SqueezeResult::kReadFailed;
    if (!packed || !writer.flush()) return SqueezeResult::kWriteFailed;
    // Codes were made for the bytes the first pass counted: other bytes may
    // have none, and the stored checksum is theirs.
    const InputTrace& coded = tracing.trace();
    if (coded.bytes != s.counted.bytes || coded.crc != s.counted.crc) {
        return SqueezeResult::kSourceChanged;
    }
    say("Done.");
    return SqueezeResult::kDone;
}

}  // namespace filecaddy::squeeze
