// squeeze_testing.h -- for the tests, the fuzz target and the benchmarks of
// the squeeze codec: the plain reference decoder and a whole squeezed stream
// decoded in one call.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/squeeze/decoder.h"

namespace filecaddy::squeeze {

// Decodes like decode_data, one bit and one byte at a time, exactly as the
// format reads; written apart from the fast decoder, which the tests compare
// with it.
DecodeResult reference_decode_data(const DecodeTree& tree, BlockReader& input, BlockWriter& output);

struct UnsqueezeOutcome {
    HeaderStatus header;
    bool write_failed;
    bool checksum_matches;
    uint16_t checksum;
    uint32_t size;
};

// A whole squeezed stream decoded into `output`, by the fast decoder or the
// reference one.
UnsqueezeOutcome unsqueeze_stream(DecoderWork& work, ByteInput& input, ByteOutput& output,
                                  const Buffers& buffers, bool use_reference = false);

}  // namespace filecaddy::squeeze
