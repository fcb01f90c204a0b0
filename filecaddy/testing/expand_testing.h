// expand_testing.h -- a whole compressed stream in memory expanded through
// the one entry, with the program's block sizes, for the tests, the fuzz
// targets and the benchmarks.
#pragma once

#include <string>

#include "filecaddy/codecs/expand.h"
#include "filecaddy/testing/memory_stream.h"

namespace filecaddy::codecs::testing {

struct Expanded {
    HeaderStatus header;
    ExpandResult result;
    std::string bytes;
    std::string stored_name;
    std::string output_name;
};

inline ExpandWork& test_expand_work() {
    static ExpandWork work;
    return work;
}

inline Expanded expand_bytes(const std::string& file) {
    static uint8_t blocks[2 * kBlockSize];
    squeeze::MemoryInput input(file);
    squeeze::MemoryOutput output;
    BlockReader reader;
    reader.start(input, blocks);
    ExpandWork& work = test_expand_work();
    Expanded expanded{};
    expanded.header = read_stream_header(work, reader);
    expanded.stored_name = work.header.stored_name;
    expanded.output_name = work.header.output_name;
    if (expanded.header != HeaderStatus::kOk) return expanded;
    BlockWriter writer;
    writer.start(output, blocks + kBlockSize);
    expanded.result = expand_data(work, reader, writer);
    if (!writer.flush()) expanded.result.write_failed = true;
    expanded.bytes = output.bytes;
    return expanded;
}

}  // namespace filecaddy::codecs::testing
