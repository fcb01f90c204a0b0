// header.h -- the head of a squeezed file as the decoder reads it: signature,
// checksum, stored name and decode tree, checked so that no file can make the
// decoder write outside the output directory or walk outside its tree.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/squeeze/format.h"
#include "filecaddy/codecs/stored_name.h"

namespace filecaddy::squeeze {

// The decode tree as stored: node k's child for bit 0 and for bit 1.  A child
// of 0 or more is a node index below `node_count`; a negative child c is the
// leaf of symbol -(c + 1), 0 to 256.  With no stored nodes, node 0 has the end
// symbol on both sides, so the data decodes to nothing.
struct DecodeTree {
    int16_t child[kMaxNodes][2];
    int node_count;
};

struct SqueezedHeader {
    uint16_t checksum;
    // The name as the file holds it.
    char stored_name[kStoredNameSize];
    // The name the output file gets: the stored name made a DOS name by the
    // rule of every stored name (codecs/stored_name.h).
    char output_name[codecs::kUsableNameBytes];
};

enum class HeaderStatus {
    kOk,
    // Wrong signature, or a stored name that is too long or lacks its NUL.
    kNotSqueezed,
    // A stored name in which nothing is left to name a file: a path that
    // ends in a separator, dots alone, an empty name.
    kNoUsableName,
    // Node count outside 0 to 256, a child outside the stored tree or above
    // the end symbol, or a file that ends inside its tree.
    kBadTree,
};

// Reads the header and the tree from the start of `input`; on kOk the reader
// stands at the first byte of the coded data.
HeaderStatus read_header(BlockReader& input, SqueezedHeader& header, DecodeTree& tree);

// What follows the signature: the checksum, the stored name and the tree.
HeaderStatus read_header_body(BlockReader& input, SqueezedHeader& header, DecodeTree& tree);

}  // namespace filecaddy::squeeze
