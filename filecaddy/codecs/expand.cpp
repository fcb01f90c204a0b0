// expand.cpp -- the signature picks the format; each format reads the rest of
// its header and decodes its data.
#include "filecaddy/codecs/expand.h"

#include <cstring>

#include "filecaddy/codecs/squeeze/header.h"

namespace filecaddy::codecs {
namespace {

// ---- squeezed

HeaderStatus read_squeezed_header(ExpandWork& work, BlockReader& input) {
    // Both names stay empty unless the header is read whole, since they are copied only after the
    // switch.
    squeeze::DecoderWork& squeezed = work.squeeze;
    switch (squeeze::read_header_body(input, squeezed.header, squeezed.tree)) {
        case squeeze::HeaderStatus::kOk:
            break;
        case squeeze::HeaderStatus::kNotSqueezed:
            return HeaderStatus::kNotCompressed;
        case squeeze::HeaderStatus::kNoUsableName:
            return HeaderStatus::kNoUsableName;
        case squeeze::HeaderStatus::kBadTree:
            work.header.problem = "its decode tree is damaged";
            return HeaderStatus::kBadHeader;
    }
    // The copy below takes kStoredNameBytes whatever the name's length, so the two arrays must
    // agree in size or it would run past the source or cut it.
    static_assert(sizeof squeezed.header.stored_name == kStoredNameBytes);
    std::memcpy(work.header.stored_name, squeezed.header.stored_name, kStoredNameBytes);
    std::memcpy(work.header.output_name, squeezed.header.output_name, kUsableNameBytes);
    return HeaderStatus::kOk;
}

ExpandResult expand_squeezed(ExpandWork& work, BlockReader& input, BlockWriter& output) {
    squeeze::DecoderWork& squeezed = work.squeeze;
    squeeze::DecodeResult result =
        squeeze::decode_data(squeezed.tree, squeezed.table, input, output);
    // The second field is the damaged flag, which this format leaves false; here a wrong sum is
    // the sign of bad data.
    return {result.write_failed, false, result.checksum, result.size,
            result.checksum == squeezed.header.checksum};
}

// ---- crunched and CrLZH: one head

// Up to the revision bytes.
HeaderStatus read_stamped(ExpandWork& work, BlockReader& input) {
    // The head stays in the work area because later steps need it: the significant revision picks
    // the decoder variant, and the error detection byte is read again when the data is expanded.
    StampedHeader& header = work.stamped;
    StampedStatus status = read_stamped_header(input, header);
    // The name field shown without its date stamps, which are no text.
    size_t shown = 0;
    for (size_t i = 0; i < header.stored_length; ++i) {
        // stamp_at is 0 when there are no stamps; otherwise the byte just before it is left out
        // too. With stamp_at 12, after an 11-byte name, indexes 11 through 11 + kStampBytes are
        // skipped and a comment behind them closes up to the name.
        if (header.stamp_at > 0 && i + 1 >= header.stamp_at && i < header.stamp_at + kStampBytes) {
            continue;
        }
        work.header.stored_name[shown++] = header.stored_name[i];
    }
    work.header.stored_name[shown] = '\0';
    std::memcpy(work.header.output_name, header.output_name, kUsableNameBytes);
    // The status is judged only after both names are copied, so a caller has what was read of them
    // even when the header is refused.
    switch (status) {
        case StampedStatus::kOk:
            break;
        // An end inside the name field means this was no such file at all, while an end inside the
        // four revision bytes, after a whole name, is a bad header.
        case StampedStatus::kCutShort:
            return HeaderStatus::kNotCompressed;
        case StampedStatus::kNoUsableName:
            return HeaderStatus::kNoUsableName;
        case StampedStatus::kNoRevision:
            work.header.problem = "its header is cut short";
            return HeaderStatus::kBadHeader;
    }
    return HeaderStatus::kOk;
}

constexpr const char* kLaterVersion = "made by a later version of the format";

// ---- crunched

HeaderStatus read_crunched_header(ExpandWork& work, BlockReader& input) {
    HeaderStatus status = read_stamped(work, input);
    if (status != HeaderStatus::kOk) return status;
    // This also stores the scheme that expand_crunched passes on, so data may be expanded only
    // after it succeeds.
    if (!crunch::scheme_of(work.stamped.significant_revision, work.crunch_scheme)) {
        work.header.problem = kLaterVersion;
        return HeaderStatus::kBadHeader;
    }
    return HeaderStatus::kOk;
}

ExpandResult expand_crunched(ExpandWork& work, BlockReader& input, BlockWriter& output) {
    // The flag is used twice: the decoder must know whether to read a sum after the end code, and
    // a file without one counts as matching.
    bool checksum_follows = work.stamped.error_detection == kChecksumFollows;
    crunch::DecodeResult result =
        crunch::decode_crunched(work.crunch, work.crunch_scheme, checksum_follows, input, output);
    return {result.write_failed, result.damaged, result.checksum, result.size,
            result.checksum_matches(checksum_follows)};
}

// ---- CrLZH

HeaderStatus read_crlzh_header(ExpandWork& work, BlockReader& input) {
    HeaderStatus status = read_stamped(work, input);
    if (status != HeaderStatus::kOk) return status;
    if (!crlzh::version_of(work.stamped.significant_revision, work.crlzh_version)) {
        work.header.problem = kLaterVersion;
        return HeaderStatus::kBadHeader;
    }
    return HeaderStatus::kOk;
}

ExpandResult expand_crlzh(ExpandWork& work, BlockReader& input, BlockWriter& output) {
    bool checksum_follows = work.stamped.error_detection == kChecksumFollows;
    // Unlike the crunch decoder, this one is not told whether a checksum follows; the flag only
    // decides how the result is judged.
    crlzh::DecodeResult result = crlzh::decode_data(work.crlzh, work.crlzh_version, input, output);
    return {result.write_failed, result.damaged, result.checksum, result.size,
            result.checksum_matches(checksum_follows)};
}

// ---- the formats by their second byte

struct FormatEntry {
    uint8_t second_byte;
    Format format;
    const char* progress_word;
    HeaderStatus (*read_header)(ExpandWork&, BlockReader&);
    ExpandResult (*expand)(ExpandWork&, BlockReader&, BlockWriter&);
};

// Rows are filled by position, in the field order of FormatEntry. The first row is also what
// entry_of falls back on.
constexpr FormatEntry kFormats[] = {
    {0xFF, Format::kSqueezed, "USQ", read_squeezed_header, expand_squeezed},
    {0xFE, Format::kCrunched, "UNCR", read_crunched_header, expand_crunched},
    {crlzh::kSecondByte, Format::kCrlzh, "LZH", read_crlzh_header, expand_crlzh},
};

const FormatEntry& entry_of(Format format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format) return entry;
    }
    return kFormats[0];
}

}  // namespace

const char* progress_word(Format format) {
    return entry_of(format).progress_word;
}

HeaderStatus read_stream_header(ExpandWork& work, BlockReader& input) {
    // Cleared first, so that an early return leaves empty strings and not those of the file
    // before.
    work.header.stored_name[0] = '\0';
    work.header.output_name[0] = '\0';
    work.header.problem = "";
    if (input.next() != kSignatureByte) return HeaderStatus::kNotCompressed;
    // Kept as an int because the end of input is negative: narrowed to a byte, -1 would become
    // 0xFF and pick the squeezed format.
    int second = input.next();
    for (const FormatEntry& entry : kFormats) {
        if (entry.second_byte != second) continue;
        work.header.format = entry.format;
        return entry.read_header(work, input);
    }
    return HeaderStatus::kNotCompressed;
}

// Call this only after read_stream_header gave kOk, with the same work area and the input left
// where it stopped. Bytes may remain in the output's buffer, so the caller flushes it afterwards,
// and a write can still fail then.
ExpandResult expand_data(ExpandWork& work, BlockReader& input, BlockWriter& output) {
    return entry_of(work.header.format).expand(work, input, output);
}

}  // namespace filecaddy::codecs
