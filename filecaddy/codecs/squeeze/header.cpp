// header.cpp -- reading and checking the head of a squeezed file.
#include "filecaddy/codecs/squeeze/header.h"

#include <cstring>

namespace filecaddy::squeeze {
namespace {

// A little-endian word, or -1 when the input ends first.
int32_t read_word(BlockReader& input) {
    // Each byte is tested before the two are joined, so a real word is 0 to 65535 and can't be
    // confused with -1. The bytes 0x76 0xFF give 0xFF76.
    int low = input.next();
    if (low < 0) return -1;
    int high = input.next();
    if (high < 0) return -1;
    return low | (high << 8);
}

}  // namespace

HeaderStatus read_header(BlockReader& input, SqueezedHeader& header, DecodeTree& tree) {
    // Cleared before the signature is checked, so a refused file leaves empty names and no nodes
    // behind. read_header_body clears them again because it can also be called by itself.
    header.checksum = 0;
    header.stored_name[0] = '\0';
    header.output_name[0] = '\0';
    tree.node_count = 0;
    if (read_word(input) != kSignature) return HeaderStatus::kNotSqueezed;
    return read_header_body(input, header, tree);
}

HeaderStatus read_header_body(BlockReader& input, SqueezedHeader& header, DecodeTree& tree) {
    header.checksum = 0;
    header.stored_name[0] = '\0';
    header.output_name[0] = '\0';
    tree.node_count = 0;
    // The child is -257, the leaf of symbol -(-257 + 1) = 256.
    tree.child[0][0] = tree.child[0][1] = static_cast<int16_t>(-(kEndSymbol + 1));

    int32_t checksum = read_word(input);
    if (checksum < 0) return HeaderStatus::kNotSqueezed;
    header.checksum = static_cast<uint16_t>(checksum);

    int length = 0;
    while (true) {
        int c = input.next();
        // The limit is tested before the byte is stored: 63 characters and a NUL fit, a 65th byte
        // is refused.
        if (c < 0 || length == kStoredNameSize) {
            header.stored_name[0] = '\0';
            return HeaderStatus::kNotSqueezed;
        }
        header.stored_name[length++] = static_cast<char>(c);
        if (c == 0) break;
    }
    // `length` counts the NUL, which is not part of the name.
    if (!codecs::usable_name({header.stored_name, static_cast<size_t>(length - 1)},
                             codecs::StoredIn::kCompressedFile, header.output_name)) {
        return HeaderStatus::kNoUsableName;
    }

    int32_t count = read_word(input);
    if (count < 0) return HeaderStatus::kBadTree;
    // The word is taken as signed, so 0xFFFF becomes -1 and is refused below.
    int node_count = static_cast<int16_t>(count);
    if (node_count < 0 || node_count > kMaxNodes) return HeaderStatus::kBadTree;

    for (int k = 0; k < node_count; ++k) {
        for (int side = 0; side < 2; ++side) {
            int32_t word = read_word(input);
            if (word < 0) return HeaderStatus::kBadTree;
            int child = static_cast<int16_t>(word);
            // With three nodes, a child may be -257 to 2.
            if (child >= node_count || child < -(kEndSymbol + 1)) return HeaderStatus::kBadTree;
            tree.child[k][side] = static_cast<int16_t>(child);
        }
    }
    // Set only when every child has passed, so a kBadTree return leaves a count of 0.
    tree.node_count = node_count;
    return HeaderStatus::kOk;
}

}  // namespace filecaddy::squeeze
