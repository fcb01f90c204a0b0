// crlzh_reference_decoder.cpp -- the decoder written to be easy to check
// against the format: the tree as linked nodes found and moved by plain
// searches, one bit, one tree step and one output byte at a time, the
// position codes read as canonical codes from their counts, the history as a
// ring.  The tests compare the fast decoder with it.
#include <algorithm>

#include "filecaddy/testing/crlzh_testing.h"

namespace filecaddy::crlzh::testing {

// ---- the tree

ReferenceTree::ReferenceTree() {
    for (int symbol = 0; symbol < kSymbolCount; ++symbol)
        nodes_.push_back({1, -1, -1, -1, symbol});
    // Each inner node joins the next two nodes not yet joined, in number
    // order, until one is left.
    for (int next = 0; next + 1 < static_cast<int>(nodes_.size()); next += 2) {
        nodes_.push_back({nodes_[next].weight + nodes_[next + 1].weight, -1, next, next + 1, -1});
    }
    leaf_of_.assign(kSymbolCount, -1);
    link_children();
}

void ReferenceTree::link_children() {
    for (int n = 0; n < static_cast<int>(nodes_.size()); ++n) {
        Node& node = nodes_[n];
        if (node.is_leaf()) {
            leaf_of_[node.symbol] = n;
        } else {
            nodes_[node.zero].parent = n;
            nodes_[node.one].parent = n;
        }
    }
    nodes_[root()].parent = -1;
}

std::vector<int> ReferenceTree::code_of(int symbol) const {
    std::vector<int> code;
    for (int n = leaf_of_[symbol]; nodes_[n].parent >= 0; n = nodes_[n].parent)
        code.push_back(nodes_[nodes_[n].parent].one == n ? 1 : 0);
    std::reverse(code.begin(), code.end());
    return code;
}

// The subtrees at a and b exchange their numbers.
void ReferenceTree::trade_places(int a, int b) {
    std::swap(nodes_[a], nodes_[b]);
    std::swap(nodes_[a].parent, nodes_[b].parent);
    for (int n : {a, b}) {
        Node& node = nodes_[n];
        if (node.is_leaf()) {
            leaf_of_[node.symbol] = n;
        } else {
            nodes_[node.zero].parent = n;
            nodes_[node.one].parent = n;
        }
    }
}

void ReferenceTree::add(int symbol) {
    if (nodes_[root()].weight == kRebuildFrequency) halve();
    for (int n = leaf_of_[symbol]; n >= 0; n = nodes_[n].parent) {
        // The growing node first trades places with the last of the nodes
        // after it that weigh less than it will, so that the weights stay in
        // order.
        int grown = nodes_[n].weight + 1;
        int last = n;
        while (last < root() && nodes_[last + 1].weight < grown)
            ++last;
        if (last != n) {
            trade_places(n, last);
            n = last;
        }
        nodes_[n].weight = grown;
    }
}

// Every leaf keeps its place among the leaves with half its weight, rounded
// up; then the inner nodes are made again: the two lightest nodes not yet
// joined, in number order, make a node that goes after every node weighing
// as much or less.
void ReferenceTree::halve() {
    std::vector<Node> rebuilt;
    for (const Node& node : nodes_) {
        if (node.is_leaf()) rebuilt.push_back({(node.weight + 1) / 2, -1, -1, -1, node.symbol});
    }
    for (int next = 0; rebuilt.size() < nodes_.size(); next += 2) {
        Node joined{rebuilt[next].weight + rebuilt[next + 1].weight, -1, next, next + 1, -1};
        auto after =
            std::upper_bound(rebuilt.begin(), rebuilt.end(), joined.weight,
                             [](int weight, const Node& node) { return weight < node.weight; });
        rebuilt.insert(after, joined);
    }
    nodes_ = rebuilt;
    link_children();
}

bool ReferenceTree::ordered() const {
    for (int n = 0; n < static_cast<int>(nodes_.size()); ++n) {
        const Node& node = nodes_[n];
        if (n > 0 && nodes_[n - 1].weight > node.weight) return false;
        if (node.is_leaf()) continue;
        if (node.one != node.zero + 1) return false;
        if (nodes_[node.zero].weight + nodes_[node.one].weight != node.weight) return false;
    }
    return true;
}

namespace {

// ---- the data

struct BitReader {
    BlockReader& input;
    int current = 0;
    int left = 0;  // bits of `current` not yet taken

    int bit() {
        if (left == 0) {
            current = input.next();
            if (current < 0) return -1;
            left = 8;
        }
        --left;
        return (current >> left) & 1;
    }

    int bits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            int b = bit();
            if (b < 0) return -1;
            value = value << 1 | b;
        }
        return value;
    }

    // The high bits of a position: a canonical code, the codes of each
    // length following the last code of the length before, doubled.
    int high_position() {
        int code = 0;
        int first = 0;
        int value = 0;
        for (int length = 1; length <= kLongestHighCode; ++length) {
            int b = bit();
            if (b < 0) return -1;
            code = code << 1 | b;
            int count =
                length < kShortestHighCode ? 0 : kHighCodeCounts[length - kShortestHighCode];
            if (code - first < count) return value + code - first;
            value += count;
            first = (first + count) << 1;
        }
        return -1;
    }
};

}  // namespace

DecodeResult reference_decode_data(Version version, BlockReader& input, BlockWriter& output) {
    const int window = static_cast<int>(history_bytes(version));
    std::vector<uint8_t> ring(window, kHistoryFill);
    int at = 0;
    DecodeResult result{};
    bool ended_at_end_code = false;
    ReferenceTree tree;
    BitReader bits{input};
    auto emit = [&](uint8_t byte) {
        ring[at] = byte;
        at = (at + 1) % window;
        result.checksum = static_cast<uint16_t>(result.checksum + byte);
        ++result.size;
        if (!output.put(byte)) result.write_failed = true;
        return !result.write_failed;
    };
    while (true) {
        int symbol = tree.symbol_from([&] { return bits.bit(); });
        if (symbol < 0) break;
        tree.add(symbol);
        if (symbol < kEndSymbol) {
            if (!emit(static_cast<uint8_t>(symbol))) break;
            continue;
        }
        if (symbol == kEndSymbol) {
            ended_at_end_code = true;
            int low = input.next();
            int high = low < 0 ? -1 : input.next();
            result.stored_checksum_read = high >= 0;
            if (result.stored_checksum_read)
                result.stored_checksum = static_cast<uint16_t>(low | high << 8);
            break;
        }
        int high = bits.high_position();
        if (high < 0) break;
        int low = bits.bits(low_position_bits(version));
        if (low < 0) break;
        int from = at - ((high << low_position_bits(version) | low) + 1);
        int length = symbol - kFirstLengthSymbol + kShortestCopy;
        bool written = true;
        for (int k = 0; k < length && written; ++k)
            written = emit(ring[(from + k + window) % window]);
        if (!written) break;
    }
    result.damaged = !ended_at_end_code;
    return result;
}

}  // namespace filecaddy::crlzh::testing
