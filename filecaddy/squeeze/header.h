// header.h -- the head of a squeezed file as the decoder reads it: signature,
// checksum, stored name and decode tree, checked so that no file can make the
// decoder write outside the output directory or walk outside its tree.
#pragma once

#include <cstdint>

#include "filecaddy/squeeze/format.h"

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
    // The name the output file gets: the last usable component of the
    // stored name, made a DOS name (see plain_output_name).
    char output_name[kStoredNameSize];
};

enum class HeaderStatus {
    kOk,
    // Wrong signature, or a stored name that is too long or lacks its NUL.
    kNotSqueezed,
    // A stored name in which nothing is left to name a file: only drives,
    // separators, dots or devices.
    kNoUsableName,
    // Node count outside 0 to 256, a child outside the stored tree or above
    // the end symbol, or a file that ends inside its tree.
    kBadTree,
};

// Reads the header and the tree from the start of `input`; on kOk the reader
// stands at the first byte of the coded data.
HeaderStatus read_header(BlockReader& input, SqueezedHeader& header, DecodeTree& tree);

// Makes the name an output file may be given from a stored name.  Bit 7 of
// every character is cleared (CP/M keeps file attributes there); the name is
// split at drive colons and at both slashes, which keep their meaning, and
// the last component that can name a file is kept (not a drive, not empty,
// not made of dots only, not a device), made a DOS name: upper case, each
// character DOS refuses in names turned into '_' (a dot beyond the one
// before the extension too), cut to 8.3.  `out` has room for
// kStoredNameSize bytes.  False, with `out` empty, when no component can
// name a file.
bool plain_output_name(const char* stored, char* out);

}  // namespace filecaddy::squeeze
