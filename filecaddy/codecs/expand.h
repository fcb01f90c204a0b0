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
#include "filecaddy/codecs/crlzh/decoder.h"
#include "filecaddy/codecs/crunch/decoder.h"
#include "filecaddy/codecs/squeeze/decoder.h"
#include "filecaddy/codecs/stamped_header.h"
#include "filecaddy/codecs/stored_name.h"

namespace filecaddy::codecs {

// The byte every compressed file begins with, and the second byte of each
// format.
inline constexpr uint8_t kSignatureByte = 0x76;

enum class Format : uint8_t {
    kSqueezed,  // 0x76 0xFF
    kCrunched,  // 0x76 0xFE, LZW in an old and a new version
    kCrlzh,     // 0x76 0xFD, LZSS with an adaptive Huffman tree, two versions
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
    // What is wrong with a header that comes back kBadHeader, for messages
    // that say it in words.
    const char* problem;
};

enum class HeaderStatus {
    kOk,
    // No signature of a format the entry expands, or a header cut short
    // before its name ends.
    kNotCompressed,
    // The stored name leaves nothing to name a file with.
    kNoUsableName,
    // The rest of the header cannot be used: a squeezed file's tree, a
    // version of the format the entry does not know, a header cut short.
    kBadHeader,
};

struct ExpandResult {
    // A write came back short or failed; decoding stopped there.
    bool write_failed;
    // The data could not be decoded to its end (a code that stands for
    // nothing, the input ending first); what decoded before was written.
    bool damaged;
    // The 16-bit sum and the number of the plain bytes produced.
    uint16_t checksum;
    uint32_t size;
    // The data decoded whole and its sum is the one the file stores (or the
    // file stores none that the format defines).
    bool checksum_matches;
};

// Everything the decoders work in, for one file at a time: fixed tables, so
// that expanding allocates nothing whatever the input.
struct ExpandWork {
    StreamHeader header;
    squeeze::DecoderWork squeeze;
    StampedHeader stamped;
    crunch::Scheme crunch_scheme;
    crunch::DecoderWork crunch;
    crlzh::Version crlzh_version;
    crlzh::Decoder crlzh;
};

// What a file is not when read_stream_header says kNotCompressed, in words.
inline constexpr const char kNotCompressedText[] = "not a squeezed, crunched or CrLZH file";

// The line that shows a file of the format being expanded ("USQ" for a
// squeezed file), as the Q command shows it.
const char* progress_word(Format format);

// Reads the signature and the header of the format it names; on kOk the
// reader stands at the format's coded data and `work.header` is filled.
HeaderStatus read_stream_header(ExpandWork& work, BlockReader& input);

// Decodes the coded data of the stream whose header was read last.
ExpandResult expand_data(ExpandWork& work, BlockReader& input, BlockWriter& output);

}  // namespace filecaddy::codecs
