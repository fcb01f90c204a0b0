// codec_test_support.h -- helpers the codec tests share: squeezing and
// unsqueezing memory buffers with the program's own buffer sizes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "filecaddy/codecs/squeeze/decoder.h"
#include "filecaddy/codecs/squeeze/encoder.h"
#include "filecaddy/testing/memory_stream.h"
#include "filecaddy/testing/squeeze_testing.h"

namespace filecaddy::squeeze::testing {

// One static area cut into two halves of kBlockSize bytes. Each call returns the same memory, so
// two streams must not be in progress at once.
inline Buffers test_buffers() {
    static uint8_t work_area[2 * kBlockSize];
    return {work_area, work_area + kBlockSize};
}

// Built on first use and kept for the whole run, so a later squeeze starts with whatever the
// previous one left in it.
inline EncoderState& test_encoder() {
    static EncoderState state;
    return state;
}

inline DecoderWork& test_decoder() {
    static DecoderWork work;
    return work;
}

struct Squeezed {
    std::string bytes;
    SqueezeResult result;
    std::string progress;
};

// Static, because the progress callback in squeeze_bytes captures nothing and needs a place it can
// reach without a pointer.
inline std::string& progress_log() {
    static std::string log;
    return log;
}

// Clears the shared log before squeezing and returns a copy of it, so an earlier result keeps its
// own progress text.
inline Squeezed squeeze_bytes(const std::string& plain, const std::string& name = "F.TXT") {
    MemoryInput input(plain);
    MemoryOutput output;
    progress_log().clear();
    SqueezeResult result =
        squeeze_stream(test_encoder(), input, output, name.c_str(), test_buffers(),
                       [](const char* text) { progress_log() += text; });
    return {output.bytes, result, progress_log()};
}

struct Unsqueezed {
    UnsqueezeOutcome outcome;
    std::string bytes;
    std::string stored_name;
    std::string output_name;
};

// The names are read from the shared decoder after the run. read_header empties both first, so a
// wrong signature gives empty names, while a bad tree still gives the names already parsed. In
// either case no bytes are decoded.
inline Unsqueezed unsqueeze_bytes(const std::string& squeezed, bool use_reference = false) {
    MemoryInput input(squeezed);
    MemoryOutput output;
    UnsqueezeOutcome outcome =
        unsqueeze_stream(test_decoder(), input, output, test_buffers(), use_reference);
    return {outcome, output.bytes, test_decoder().header.stored_name,
            test_decoder().header.output_name};
}

// Keeps the low 8 bits of each value.
inline std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// A squeezed file made by hand: header, tree and data bytes.
inline std::string squeezed_file(uint16_t checksum, const std::string& name,
                                 const std::vector<std::pair<int, int>>& nodes,
                                 const std::string& data,
                                 std::optional<int> node_count = std::nullopt) {
    // Words go low byte first: a checksum of 0x1234 is stored as 34 12.
    std::string s = bytes_of({0x76, 0xFF, checksum & 0xFF, checksum >> 8});
    s += name;
    s.push_back('\0');
    // An explicit count may disagree with the nodes written, which allows headers with an illegal
    // count or a tree that ends early.
    int count = node_count.value_or(static_cast<int>(nodes.size()));
    s += bytes_of({count & 0xFF, (count >> 8) & 0xFF});
    for (auto [zero, one] : nodes) {
        // Negative children are leaves in two's complement: 'A' (65) is child -66, stored as BE
        // FF.
        s += bytes_of({zero & 0xFF, (zero >> 8) & 0xFF, one & 0xFF, (one >> 8) & 0xFF});
    }
    return s + data;
}

// Text-like bytes: words of a small vocabulary, lines, some indentation.
inline std::string text_like(size_t size, uint32_t seed = 1) {
    static const char* const kWords[] = {
        "the",    "file",   "directory", "of",     "and",   "to",      "copy",  "is",
        "drive",  "a",      "squeeze",   "name",   "in",    "record",  "user",  "program",
        "with",   "for",    "each",      "list",   "by",    "tagged",  "bytes", "DOS",
        "system", "screen", "key",       "report", "print", "library", "disk",  "that"};
    std::string s;
    s.reserve(size + 16);
    uint32_t x = seed;
    size_t column = 0;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of this kind of generator repeat after short
        // periods. The 32 matches the size of kWords.
        const char* word = kWords[(x >> 16) % 32];
        s += word;
        column += std::char_traits<char>::length(word) + 1;
        if (column > 64) {
            s += ".\r\n";
            if ((x >> 8) % 4 == 0) s += "        ";
            column = 0;
        } else {
            s += ' ';
        }
    }
    // The last word or line end can overshoot, so the text is cut to the exact size.
    s.resize(size);
    return s;
}

// Bytes 'A', 'B', ... occurring counts[0], counts[1], ... times, arranged so
// that no byte follows an equal one (no repeat coding happens).
inline std::string interleaved(const std::vector<int>& counts) {
    std::vector<int> left = counts;
    std::string s;
    int previous = -1;
    while (true) {
        int pick = -1;
        for (int i = 0; i < static_cast<int>(left.size()); ++i) {
            // Takes the letter with the most left, except the one just written; ties go to the
            // earlier letter. Counts {2, 1, 1} give "ABAC".
            if (i != previous && left[i] > 0 && (pick < 0 || left[i] > left[pick])) pick = i;
        }
        // Also ends when only the previous letter remains: {3, 1} gives "ABA". All counts are used
        // up only if the largest exceeds the sum of the others by at most one.
        if (pick < 0) break;
        s.push_back(static_cast<char>('A' + pick));
        --left[pick];
        previous = pick;
    }
    return s;
}

inline std::string random_bytes(size_t size, uint32_t seed = 7) {
    std::string s(size, '\0');
    // The xorshift steps below would keep a zero state at zero forever; adding 1 makes seed 0
    // start from 1.
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// The whole of a host file, "" when it cannot be read.
inline std::string read_host_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace filecaddy::squeeze::testing
