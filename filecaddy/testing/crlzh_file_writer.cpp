// crlzh_file_writer.cpp -- CrLZH files made for the tests: steps coded with
// the reference tree, and whole files with greedy copies found through hash
// chains over the history.
#include <algorithm>

#include "filecaddy/testing/crlzh_testing.h"

namespace filecaddy::crlzh::testing {

// A CrLZH file grows here step by step: the constructor writes the header, each byte() or copy()
// codes one step and records its plain bytes, and finish() adds the end code and the sum of those
// bytes. Steps go through symbol(), whose tree changes after each code, so every code depends on
// all the steps before it. crlzh_file() chooses the steps for a whole text and drives the same
// writer.
FileWriter::FileWriter(Version version, const std::string& name, uint8_t error_detection)
    : version_(version) {
    bytes_ = "\x76\xFD";
    bytes_ += name;
    bytes_.push_back('\0');
    uint8_t revision = version == Version::k1 ? 0x11 : 0x20;
    bytes_ += {static_cast<char>(revision), static_cast<char>(revision & 0xF0),
               static_cast<char>(error_detection), 0x05};
}

void FileWriter::bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        // Eight means that the last byte is full or belongs to the header, so the next bit opens a
        // new zero byte, filled from its highest bit down.
        if (bits_in_last_ == 8) {
            bytes_.push_back('\0');
            bits_in_last_ = 0;
        }
        if ((value >> i) & 1)
            bytes_.back() = static_cast<char>(bytes_.back() | 0x80 >> bits_in_last_);
        ++bits_in_last_;
    }
}

void FileWriter::symbol(int value) {
    // The code is taken before the tree counts the symbol, since a decoder can count it only after
    // reading it.
    for (int bit : tree_.code_of(value))
        bits(static_cast<uint32_t>(bit), 1);
    tree_.add(value);
}

void FileWriter::byte(uint8_t value) {
    symbol(value);
    plain_.push_back(static_cast<char>(value));
}

void FileWriter::copy(int length, int distance) {
    symbol(kFirstLengthSymbol + length - kShortestCopy);
    int low_bits = low_position_bits(version_);
    int position = distance - 1;
    // The code of the high bits: the canonical code of its value.
    int high = position >> low_bits;
    int code = 0;
    int value = 0;
    int length_of_code = kShortestHighCode;
    // Each round passes over one code length: `value` becomes the first value of the next length
    // and `code` its first code. If the counts were 1 and 3, value 2 would pass over one code, go
    // on from code 2 and get 2 + 2 - 1 = 3.
    for (int count : kHighCodeCounts) {
        if (high < value + count) break;
        value += count;
        code = (code + count) << 1;
        ++length_of_code;
    }
    bits(static_cast<uint32_t>(code + high - value), length_of_code);
    bits(static_cast<uint32_t>(position & ((1 << low_bits) - 1)), low_bits);
    // Before the first byte the history holds blanks.
    for (int k = 0; k < length; ++k) {
        int64_t from = static_cast<int64_t>(plain_.size()) - distance;
        plain_.push_back(from < 0 ? static_cast<char>(kHistoryFill) : plain_[from]);
    }
}

std::string FileWriter::unfinished() const {
    return bytes_;
}

std::string FileWriter::finish(int checksum, bool pad) {
    symbol(kEndSymbol);
    // The sum starts on a whole byte; unused bits of the last code byte stay zero.
    bits_in_last_ = 8;
    if (checksum < 0) {
        checksum = 0;
        for (char c : plain_)
            checksum = (checksum + static_cast<uint8_t>(c)) & 0xFFFF;
    }
    bytes_.push_back(static_cast<char>(checksum & 0xFF));
    bytes_.push_back(static_cast<char>(checksum >> 8));
    if (pad) {
        while (bytes_.size() % 128 != 0)
            bytes_.push_back('\x1A');
    }
    return bytes_;
}

std::string crlzh_file(const std::string& plain, Version version, const std::string& name) {
    const size_t window = history_bytes(version);
    const std::string text = std::string(window, static_cast<char>(kHistoryFill)) + plain;
    constexpr int kChainSteps = 48;
    constexpr size_t kHashSize = 1 << 14;
    std::vector<int64_t> head(kHashSize, -1);
    std::vector<int64_t> previous(text.size(), -1);
    auto hash_at = [&](size_t at) {
        uint32_t h = static_cast<uint8_t>(text[at]) * 0x9E37u ^
                     static_cast<uint8_t>(text[at + 1]) * 0x85EBu ^
                     static_cast<uint8_t>(text[at + 2]) * 0xC2B3u;
        return h % kHashSize;
    };
    auto remember = [&](size_t at) {
        if (at + 3 > text.size()) return;
        size_t h = hash_at(at);
        previous[at] = head[h];
        head[h] = static_cast<int64_t>(at);
    };
    for (size_t at = 0; at < window; ++at)
        remember(at);

    FileWriter writer(version, name);
    size_t at = window;
    while (at < text.size()) {
        size_t longest = 0;
        size_t best_from = 0;
        size_t most = std::min<size_t>(kLongestCopy, text.size() - at);
        if (most >= kShortestCopy) {
            int64_t candidate = head[hash_at(at)];
            // Chains run from the newest position back, so the first candidate beyond the window
            // ends the search, and among equal matches the nearest is kept. Different strings may
            // share a hash, hence the comparison of the bytes themselves.
            for (int step = 0; step < kChainSteps && candidate >= 0; ++step) {
                size_t from = static_cast<size_t>(candidate);
                if (at - from > window) break;
                size_t length = 0;
                while (length < most && text[from + length] == text[at + length])
                    ++length;
                if (length > longest) {
                    longest = length;
                    best_from = from;
                }
                candidate = previous[from];
            }
        }
        if (longest >= kShortestCopy) {
            writer.copy(static_cast<int>(longest), static_cast<int>(at - best_from));
        } else {
            longest = 1;
            writer.byte(static_cast<uint8_t>(text[at]));
        }
        // Positions inside a copy are remembered too, in rising order, and only after the search,
        // so that no position finds itself.
        for (size_t k = 0; k < longest; ++k)
            remember(at + k);
        at += longest;
    }
    return writer.finish();
}

}  // namespace filecaddy::crlzh::testing
