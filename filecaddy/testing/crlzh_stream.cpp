// crlzh_stream.cpp -- whole CrLZH files expanded in one call: through the
// program's expand entry, through the reference decoder, or through the fast
// decoder a few bytes at a time.
#include "filecaddy/testing/crlzh_testing.h"
#include "filecaddy/testing/memory_stream.h"

namespace filecaddy::crlzh::testing {
namespace {

// Three ways of expanding a file share one path: open_file() reads the header into expand_work, a
// decoder runs over the rest, and the outcome is gathered in an Expanded. The reader works in the
// first block of work_area and the writer in the second. Both work_area and expand_work are reused
// by every call, so two expansions must not run at the same time.
uint8_t work_area[2 * kBlockSize];
codecs::ExpandWork expand_work;

struct Opened {
    squeeze::MemoryInput input;
    BlockReader reader;
    Expanded expanded{};
};

// Reads the header through the entry; false when it is refused.
bool open_file(Opened& opened) {
    opened.reader.start(opened.input, work_area);
    opened.expanded.header = codecs::read_stream_header(expand_work, opened.reader);
    // These are copied before the status is looked at, so the result for a refused file carries
    // them too.
    opened.expanded.stored_name = expand_work.header.stored_name;
    opened.expanded.output_name = expand_work.header.output_name;
    opened.expanded.version = expand_work.crlzh_version;
    return opened.expanded.header == codecs::HeaderStatus::kOk;
}

// What the entry makes of a decoder's result.
codecs::ExpandResult result_of(const DecodeResult& decoded) {
    // The header is still read from expand_work here, so this must run before another file is
    // opened.
    bool checksum_follows = expand_work.stamped.error_detection == 0;
    return {decoded.write_failed, decoded.damaged, decoded.checksum, decoded.size,
            decoded.checksum_matches(checksum_follows)};
}

}  // namespace

Expanded expand_file(const std::string& file) {
    Opened opened{squeeze::MemoryInput(file), {}, {}};
    if (!open_file(opened)) return opened.expanded;
    squeeze::MemoryOutput output;
    BlockWriter writer;
    writer.start(output, work_area + kBlockSize);
    opened.expanded.result = codecs::expand_data(expand_work, opened.reader, writer);
    // Bytes may still wait in the writer's block, so the flush comes before output.bytes is
    // copied.
    if (!writer.flush()) opened.expanded.result.write_failed = true;
    opened.expanded.bytes = output.bytes;
    return opened.expanded;
}

Expanded expand_file_by_reference(const std::string& file) {
    Opened opened{squeeze::MemoryInput(file), {}, {}};
    if (!open_file(opened)) return opened.expanded;
    squeeze::MemoryOutput output;
    BlockWriter writer;
    writer.start(output, work_area + kBlockSize);
    DecodeResult decoded = reference_decode_data(expand_work.crlzh_version, opened.reader, writer);
    // This must come before result_of(), which copies write_failed into the result.
    if (!writer.flush()) decoded.write_failed = true;
    opened.expanded.result = result_of(decoded);
    opened.expanded.bytes = output.bytes;
    return opened.expanded;
}

Expanded expand_file_in_pieces(const std::string& file, uint32_t room) {
    Opened opened{squeeze::MemoryInput(file), {}, {}};
    if (!open_file(opened)) return opened.expanded;
    Decoder& decoder = expand_work.crlzh;
    start_decoding(decoder, expand_work.crlzh_version);
    DecodeResult decoded{};
    std::vector<uint8_t> piece(room);
    while (!decoder.ended) {
        // Only the first `got` bytes of the piece are new; the rest may be left from an earlier
        // round.
        uint32_t got = decode_some(decoder, opened.reader, piece.data(), room);
        opened.expanded.bytes.append(piece.begin(), piece.begin() + got);
        // No BlockWriter takes part here, so the sum, which wraps at 16 bits, and the size are
        // kept by hand, and write_failed stays false.
        for (uint32_t i = 0; i < got; ++i)
            decoded.checksum = static_cast<uint16_t>(decoded.checksum + piece[i]);
        decoded.size += got;
    }
    decoded.damaged = !decoder.reached_end_code;
    decoded.stored_checksum_read = decoder.stored_checksum_read;
    decoded.stored_checksum = decoder.stored_checksum;
    opened.expanded.result = result_of(decoded);
    return opened.expanded;
}

}  // namespace filecaddy::crlzh::testing
