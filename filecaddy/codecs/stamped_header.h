// stamped_header.h -- the head that crunched and CrLZH files share: after the two
// signature bytes, the stored name up to a NUL (anything after the three
// characters of the extension is a comment or date stamps, no part of the
// name), then four bytes: the revision of the program that wrote the file,
// the significant revision (what a reader must know to decode it), the kind
// of error detection (0: a 16-bit checksum after the data) and a spare byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filecaddy/codecs/block_io.h"
#include "filecaddy/codecs/stored_name.h"

namespace filecaddy::codecs {

// The stored name kept with its NUL; the rest of a longer name field is read
// past.
inline constexpr size_t kKeptNameBytes = 64;
// An error-detection byte of 0: the checksum follows the data.
inline constexpr uint8_t kChecksumFollows = 0;
// In the name field, byte 0x01 and this many bytes of date stamps (BCD).
inline constexpr uint8_t kStampsFollow = 0x01;
inline constexpr int kStampBytes = 15;

struct StampedHeader {
    // The name field as stored, its stamps included, cut to fit.
    char stored_name[kKeptNameBytes];
    size_t stored_length;
    // Just past the byte 0x01 that begins the stamps in stored_name; 0 when
    // the field holds none.
    size_t stamp_at;
    char output_name[kUsableNameBytes];
    uint8_t reference_revision;
    uint8_t significant_revision;
    uint8_t error_detection;
    uint8_t spare;
};

enum class StampedStatus {
    kOk,
    // The input ends before the name field's NUL.
    kCutShort,
    // The stored name leaves nothing to name a file with.
    kNoUsableName,
    // The input ends inside the four revision bytes.
    kNoRevision,
};

// Reads what follows the two signature bytes; on kOk the reader stands at the
// first byte of the coded data.
StampedStatus read_stamped_header(BlockReader& input, StampedHeader& header);

}  // namespace filecaddy::codecs
