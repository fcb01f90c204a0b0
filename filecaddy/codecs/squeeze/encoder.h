// encoder.h -- squeezing: a plain file into the squeezed format, in two passes
// over the input (counting, then coding) and fixed tables only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filecaddy/codecs/squeeze/format.h"

namespace filecaddy::squeeze {

// Nodes 0 to 255 are the leaves of the byte values, 256 the leaf of the end
// symbol, 257 to 512 the inner nodes made while building the tree.
inline constexpr int kNodeCount = 513;
inline constexpr int kNoChild = -1;

struct TreeNode {
    uint16_t weight;
    uint8_t depth;  // height of the subtree below the node
    int16_t first;  // child on bit 0, kNoChild in a leaf
    int16_t second;
};

// How many of the `count` bytes at `p` stand for themselves in the repeat
// coding, given that the byte before them, `last` (-1 for none), was sent as
// itself and starts no run yet: they stop before a 0x90 and before the third
// byte of a row of equal bytes.  The last of the bytes is never included, as
// what follows it is not known.
size_t plain_bytes(const uint8_t* p, size_t count, int last);

// The repeat coding: hands each symbol of the repeat-coded input to `emit`
// and the end symbol last, or stops early when `emit` returns false.  A byte
// stands for itself; every 0x90 becomes 0x90 0 and never joins a run; a byte
// that occurs 3 to 255 times in a row becomes the byte, 0x90 and the count
// (twice in a row it is sent twice); a longer run is cut after 255.
//
// Stretches of bytes that stand for themselves, found a block at a time,
// go to `emit_plain` (pointer, count) instead, which returns false to stop.
template <class Emit, class EmitPlain>
void repeat_code(BlockReader& input, Emit&& emit, EmitPlain&& emit_plain) {
    const uint8_t* p = input.buffer + input.position;
    const uint8_t* end = input.buffer + input.length;
    auto next = [&]() -> int {
        if (p == end) {
            if (!input.refill()) return -1;
            p = input.buffer;
            end = p + input.length;
        }
        return *p++;
    };
    // The byte that a run would repeat: the last one sent, or -1 when the
    // next byte starts afresh (at the start and after a marker).
    int last = -1;
    while (true) {
        // Most bytes stand for themselves.
        if (size_t plain = plain_bytes(p, static_cast<size_t>(end - p), last); plain > 0) {
            if (!emit_plain(p, plain)) return;
            p += plain;
            last = p[-1];
        }
        while (p != end && *p != last && *p != kRepeatMarker) {
            last = *p++;
            if (!emit(last)) return;
        }
        int byte = next();
        if (byte < 0) {
            emit(kEndSymbol);
            return;
        }
        if (byte == last) {
            int count = 2;
            while ((byte = next()) == last && count < 255)
                ++count;
            if (count == 2) {
                if (!emit(last)) return;
            } else if (!emit(kRepeatMarker) || !emit(count)) {
                return;
            }
            if (byte < 0) {
                emit(kEndSymbol);
                return;
            }
        }
        // `byte` starts afresh: it differs from the one before, or it is the
        // 256th of a run.
        if (byte == kRepeatMarker) {
            if (!emit(kRepeatMarker) || !emit(0)) return;
            last = -1;
            continue;
        }
        if (!emit(byte)) return;
        last = byte;
    }
}

// The same, every symbol to `emit`.
template <class Emit>
void repeat_code(BlockReader& input, Emit&& emit) {
    repeat_code(input, emit, [&emit](const uint8_t* p, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!emit(p[i])) return false;
        }
        return true;
    });
}

// What one pass read of its input: the number of bytes and their CRC-32.
struct InputTrace {
    uint64_t bytes;
    uint32_t crc;
};

struct EncoderState {
    TreeNode node[kNodeCount];
    uint8_t code_length[kSymbolCount];
    uint16_t code[kSymbolCount];
    int16_t heap[kSymbolCount];
    int heap_length;
    int root;
    // Where the code walk keeps the branches of the path it is on.
    uint16_t path;
    uint16_t checksum;
    // What the counting pass read, for the coding pass to compare.
    InputTrace counted;
};

// The progress texts ("Scanning, " ...), or nullptr for none.
using ProgressFn = void (*)(const char* text);

enum class SqueezeResult {
    kDone,
    // The input could not be moved back to its start after the counting pass.
    kRewindFailed,
    // A write of the output failed or came back short.
    kWriteFailed,
    // A read of the input failed (the output is incomplete).
    kReadFailed,
    // The coding pass read other bytes than the counting pass (the file
    // changed in between: shorter, longer or different); the output does not
    // hold the file.
    kSourceChanged,
};

// Squeezes `input` into `output` under the stored name `name` (a drive and
// colon in front are dropped), writing "Scanning, ", "Analyzing, ", one
// "Rescaling, " for each retry, "Squeezing, " and "Done." through `progress`.
SqueezeResult squeeze_stream(EncoderState& state, ByteInput& input, ByteOutput& output,
                             const char* name, const Buffers& buffers, ProgressFn progress);

// The steps of squeeze_stream, for the tests.

// The counting pass: clears the node table and counts every symbol of the
// repeat-coded input, read through `block`, the end symbol once; weights stop
// at 65535.  Leaves the sum of all input bytes in `checksum` and what was
// read in `counted`.  False when a read failed.
bool count_symbols(EncoderState& state, ByteInput& input, uint8_t* block);

// Builds the tree and the codes from the counted weights, scaling the weights
// down and building again until no code is longer than 16 bits.  Returns the
// number of times it had to scale.
int build_codes(EncoderState& state);

// Scales the weights so that their sum fits under `ceiling`; no used symbol
// drops to weight 0.
void scale_weights(EncoderState& state, uint16_t ceiling);

}  // namespace filecaddy::squeeze
