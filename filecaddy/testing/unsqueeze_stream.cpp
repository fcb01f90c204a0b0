// unsqueeze_stream.cpp -- a whole squeezed stream decoded in one call.
#include "filecaddy/testing/squeeze_testing.h"

namespace filecaddy::squeeze {

// Runs header, decoding and flush in that order with one reader, so the chosen decoder goes on
// where the header ended, and gathers the outcome.
UnsqueezeOutcome unsqueeze_stream(DecoderWork& work, ByteInput& input, ByteOutput& output,
                                  const Buffers& buffers, bool use_reference) {
    // Zeroed, so that a refused header returns no failed write, size or checksum.
    UnsqueezeOutcome outcome{};
    BlockReader reader;
    reader.start(input, buffers.input);
    outcome.header = read_header(reader, work.header, work.tree);
    if (outcome.header != HeaderStatus::kOk) return outcome;
    BlockWriter writer;
    writer.start(output, buffers.output);
    DecodeResult result = use_reference ? reference_decode_data(work.tree, reader, writer)
                                        : decode_data(work.tree, work.table, reader, writer);
    // The flush is skipped once a write has failed.
    outcome.write_failed = result.write_failed || !writer.flush();
    outcome.checksum = result.checksum;
    outcome.size = result.size;
    outcome.checksum_matches = result.checksum == work.header.checksum;
    return outcome;
}

}  // namespace filecaddy::squeeze
