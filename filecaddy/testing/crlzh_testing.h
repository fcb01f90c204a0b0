// crlzh_testing.h -- for the tests, the fuzz target and the benchmarks of the
// CrLZH codec: a plain reference decoder written apart from the fast one, a
// writer of CrLZH files (the program has no encoder) and whole files
// expanded in one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filecaddy/codecs/crlzh/decoder.h"
#include "filecaddy/codecs/expand.h"

namespace filecaddy::crlzh::testing {

// The adaptive tree kept the plain way: nodes numbered from the lightest up,
// each with its weight, its parent and its two children or its symbol.
class ReferenceTree {
  public:
    ReferenceTree();

    // The bits of `symbol`'s code, from the root down.
    std::vector<int> code_of(int symbol) const;
    // Follows bits from the root: `next_bit` gives 0, 1, or -1 when there
    // are no more (then the result is -1).
    template <typename NextBit>
    int symbol_from(NextBit&& next_bit) const {
        int node = root();
        while (!nodes_[node].is_leaf()) {
            int bit = next_bit();
            if (bit < 0) return -1;
            node = bit ? nodes_[node].one : nodes_[node].zero;
        }
        return nodes_[node].symbol;
    }
    // One more of `symbol`: its weight and those above it grow by one.
    void add(int symbol);
    // The weights never fall from one node to the next, the two children of
    // a node are numbered next to each other, and each node weighs what its
    // children weigh together.
    bool ordered() const;

  private:
    struct Node {
        int weight;
        int parent;
        int zero;  // -1 for a leaf
        int one;
        int symbol;  // -1 for an inner node
        bool is_leaf() const { return zero < 0; }
    };
    int root() const { return static_cast<int>(nodes_.size()) - 1; }
    void link_children();
    void trade_places(int a, int b);
    void halve();

    std::vector<Node> nodes_;
    std::vector<int> leaf_of_;
};

// Decodes like decode_data, one bit and one byte at a time, with the history
// as a ring of the version's size.
DecodeResult reference_decode_data(Version version, BlockReader& input, BlockWriter& output);

// Writes CrLZH files step by step, coding each step with its own
// ReferenceTree.
class FileWriter {
  public:
    // The header: signature, `name` (with whatever comment follows) and NUL,
    // then the four revision bytes.
    FileWriter(Version version, const std::string& name, uint8_t error_detection = 0);
    void byte(uint8_t value);
    // A copy of `length` bytes from `distance` bytes back (1 up to the
    // history's size).
    void copy(int length, int distance);
    // The end code, the stored sum of the plain bytes written (or `checksum`
    // when given) and 0x1A filler up to the end of a 128-byte record.
    std::string finish(int checksum = -1, bool pad = true);
    // The bytes so far, the last one holding the bits of the step begun.
    std::string unfinished() const;
    // The plain bytes the steps so far give.
    const std::string& plain() const { return plain_; }

  private:
    void symbol(int value);
    void bits(uint32_t value, int count);

    Version version_;
    ReferenceTree tree_;
    std::string bytes_;
    int bits_in_last_ = 8;
    std::string plain_;
};

// A whole CrLZH file of `plain`: greedy copies of the longest match found
// in the history (blanks before the data).
std::string crlzh_file(const std::string& plain, Version version,
                       const std::string& name = "F.TXT");

struct Expanded {
    codecs::HeaderStatus header;
    codecs::ExpandResult result;
    std::string bytes;
    std::string stored_name;
    std::string output_name;
    Version version;
};

// `file`, which begins with the CrLZH signature or is cut short before its
// header ends, expanded through the program's expand entry.
Expanded expand_file(const std::string& file);

// The same with the reference decoder, or with the fast decoder handing out
// at most `room` bytes at a time.
Expanded expand_file_by_reference(const std::string& file);
Expanded expand_file_in_pieces(const std::string& file, uint32_t room);

}  // namespace filecaddy::crlzh::testing
