// expand.h -- "expand this stream": one entry for the compressed formats of
// the era, which all begin with the byte 0x76 and a second byte that names
// the format.  It reads the header of whichever format the stream holds and
// then runs that format's decoder; each format keeps its own folder
// (codecs/squeeze/, ...) behind this one interface.
//
// The caller owns the streams and the blocks: the entry reads through a
// BlockReader standing at the first byte of the file and writes through a
// BlockWriter, leaving the last part of the output in the writer's buffer
// for the caller to write, as every decoder here does.
#pragma once

#include <cstdint>

#include "filecaddy/codecs/block_io.h"
#include "filecaddy/codecs/squeeze/decoder.h"
#include "filecaddy/codecs/stored_name.h"

namespace filecaddy::codecs {

// The byte every compressed file begins with, and the second byte of each
// format.
inline constexpr uint8_t kSignatureByte = 0x76;

enum class Format : uint8_t {
    kSqueezed,  // 0x76 0xFF
};

// The stored name as the header holds it, cut to this many bytes with its
// NUL (what follows is read past).
inline constexpr size_t kStoredNameBytes = 64;

struct StreamHeader {
    Format format;
    // The name field as stored, without its NUL.
    char stored_name[kStoredNameBytes];
    // The name the plain file gets (see stored_name.h).
    char output_name[kUsableNameBytes];
};

enum class HeaderStatus {
    kOk,
    // No signature of a format the entry expands, or a header cut short
    // before its name ends.
    kNotCompressed,
    // The stored name leaves nothing to name a file with.
    kNoUsableName,
    // The rest of the header cannot be decoded (a squeezed file's tree).
    kBadHeader,
};

struct ExpandResult {
    // A write came back short or failed; decoding stopped there.
    bool write_failed;
    // The 16-bit sum and the number of the plain bytes produced.
    uint16_t checksum;
    uint32_t size;
    // The sum is the one the file stores.
    bool checksum_matches;
};

// Everything the decoders work in, for one file at a time: fixed tables, so
// that expanding allocates nothing whatever the input.
struct ExpandWork {
    StreamHeader header;
    squeeze::DecoderWork squeeze;
};

// Reads the signature and the header of the format it names; on kOk the
// reader stands at the format's coded data and `work.header` is filled.
HeaderStatus read_stream_header(ExpandWork& work, BlockReader& input);

// Decodes the coded data of the stream whose header was read last.
ExpandResult expand_data(ExpandWork& work, BlockReader& input, BlockWriter& output);

}  // namespace filecaddy::codecs
