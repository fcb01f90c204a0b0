// encoder.cpp -- the squeeze encoder: repeat coding, counting, a prefix-code
// tree whose tie-breaks and rescaling fix every byte of the output, the
// header, and the packing of the codes.
#include "filecaddy/codecs/squeeze/encoder.h"

#include <libdeflate.h>

#include <bit>
#include <cstring>

namespace filecaddy::squeeze {
namespace {

constexpr uint16_t kMaxWeight = 65535;
constexpr int kCountTables = 4;
constexpr int kFirstInnerNode = kSymbolCount;

// The input as a pass reads it, traced on the way: its length and the CRC-32
// of its bytes, so that the second pass can tell whether it read the bytes
// the first one counted; with `summing`, the sum of the bytes for the header.
class TracingInput final : public ByteInput {
  public:
    TracingInput(ByteInput& inner, bool summing) : inner_(inner), summing_(summing) {}
    int32_t read(uint8_t* buffer, uint32_t count) override {
        int32_t got = inner_.read(buffer, count);
        if (got <= 0) return got;
        if (summing_) {
            // Summed apart from the member, which the bytes could otherwise
            // be taken to change.
            uint32_t sum = 0;
            for (int32_t i = 0; i < got; ++i)
                sum += buffer[i];
            sum_ += sum;
        }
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
// room for eight more bytes, each code joins them and all eight are stored
// at once, the whole bytes among them kept; near the end of the block the
// whole bytes go one at a time, so that every block written is full.
bool pack_codes(const EncoderState& s, BlockReader& input, BlockWriter& out) {
    uint64_t pending = 0;
    int pending_bits = 0;
    uint8_t* next = out.buffer + out.length;
    uint8_t* const room_limit = out.buffer + kBlockSize - 8;
    bool written = true;
    repeat_code(
        input, [&](int symbol) __attribute__((always_inline)) {
            pending |= uint64_t{s.code[symbol]} << pending_bits;
            pending_bits += s.code_length[symbol];
            if (next <= room_limit) [[likely]] {
                store_bits(next, pending);
                next += pending_bits >> 3;
                pending >>= pending_bits & ~7;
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
        });
    out.length = static_cast<uint32_t>(next - out.buffer);
    if (written && pending_bits > 0) written = out.put(static_cast<uint8_t>(pending));
    return written;
}

}  // namespace

bool count_symbols(EncoderState& s, ByteInput& input, uint8_t* block) {
    for (TreeNode& n : s.node)
        n = {0, 0, kNoChild, kNoChild};
    TracingInput tracing(input, true);
    BlockReader reader;
    reader.start(tracing, block);
    // Counted in full and cut to 65535 afterwards, which is the same as
    // stopping each count there.  Symbols in turn go to four tables, so that
    // a symbol that comes again soon does not wait for its own count; rows
    // of 512 make a table's place a shift.
    uint32_t counts[kCountTables][512] = {};
    unsigned turn = 0;
    repeat_code(
        reader, [&](int symbol) __attribute__((always_inline)) {
            ++counts[turn++ % kCountTables][symbol];
            return true;
        });
    for (int i = 0; i < kSymbolCount; ++i) {
        uint32_t count = 0;
        for (const uint32_t* table : counts)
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
    bool packed = pack_codes(s, reader, writer);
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
