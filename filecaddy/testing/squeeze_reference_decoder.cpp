// squeeze_reference_decoder.cpp -- the decoder written to be easy to check against
// the format: one bit, one tree step and one output byte at a time.  The
// tests compare the fast decoder with it.
#include "filecaddy/testing/squeeze_testing.h"

namespace filecaddy::squeeze {
namespace {

struct BitReader {
    BlockReader& input;
    int current = 0;
    // Above 7, so that the first bit fetches a byte.
    int position = 8;

    // The next bit, or -1 when a new byte is needed and the input has ended.
    int take_bit() {
        if (++position > 7) {
            int byte = input.next();
            if (byte < 0) return -1;
            current = byte;
            position = 0;
        } else {
            current >>= 1;
        }
        return current & 1;
    }

    int decode_symbol(const DecodeTree& tree) {
        int node = 0;
        while (true) {
            int bit = take_bit();
            if (bit < 0) return kEndSymbol;
            int child = tree.child[node][bit];
            if (child < 0) return -(child + 1);
            node = child;
        }
    }
};

// Restores the repeat coding: one call gives one byte value or the end.
struct RepeatExpander {
    BitReader& bits;
    const DecodeTree& tree;
    int pending = 0;
    int last = 0;
    bool ended = false;

    int next() {
        if (ended) return kEndSymbol;
        if (pending > 0) {
            --pending;
            return last;
        }
        int c = bits.decode_symbol(tree);
        if (c == kRepeatMarker) {
            int n = bits.decode_symbol(tree);
            if (n == 0) return kRepeatMarker;
            if (n == kEndSymbol) {
                ended = true;
                return kEndSymbol;
            }
            pending = n >= 2 ? n - 2 : 0;
            return last;
        }
        if (c == kEndSymbol) {
            ended = true;
            return kEndSymbol;
        }
        last = c;
        return c;
    }
};

}  // namespace

DecodeResult reference_decode_data(const DecodeTree& tree, BlockReader& input,
                                   BlockWriter& output) {
    BitReader bits{input};
    RepeatExpander expander{bits, tree};
    uint16_t sum = 0;
    uint32_t size = 0;
    while (true) {
        int value = expander.next();
        if (value == kEndSymbol) break;
        sum = static_cast<uint16_t>(sum + value);
        if (!output.put(static_cast<uint8_t>(value))) return {true, sum, size};
        ++size;
    }
    return {false, sum, size};
}

}  // namespace filecaddy::squeeze
