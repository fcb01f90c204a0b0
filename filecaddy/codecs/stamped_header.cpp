// stamped_header.cpp -- reading the head of a crunched or CrLZH file.
#include "filecaddy/codecs/stamped_header.h"

namespace filecaddy::codecs {

StampedStatus read_stamped_header(BlockReader& input, StampedHeader& header) {
    header = StampedHeader{};
    // A name field may carry a comment of any length; what does not fit is
    // read past, so that any field ends at its NUL or at the end of the file.
    // Byte 0x01 starts date stamps: their BCD bytes may be 0x00 (a zero
    // minute) without ending the field.
    size_t kept = 0;
    int stamp_bytes = 0;
    while (true) {
        int c = input.next();
        if (c < 0) {
            header.stored_name[0] = '\0';
            return StampedStatus::kCutShort;
        }
        if (stamp_bytes > 0) {
            --stamp_bytes;
        } else if (c == kStampsFollow && header.stamp_at == 0) {
            header.stamp_at = kept + 1;
            stamp_bytes = kStampBytes;
        } else if (c == 0) {
            break;
        }
        if (kept + 1 < kKeptNameBytes) header.stored_name[kept++] = static_cast<char>(c);
    }
    header.stored_name[kept] = '\0';
    header.stored_length = kept;
    size_t name_length = header.stamp_at > 0 ? header.stamp_at - 1 : kept;
    if (!usable_name({header.stored_name, name_length}, StoredIn::kCompressedFile,
                     header.output_name)) {
        return StampedStatus::kNoUsableName;
    }
    uint8_t revision[4];
    for (uint8_t& byte : revision) {
        int c = input.next();
        if (c < 0) return StampedStatus::kNoRevision;
        byte = static_cast<uint8_t>(c);
    }
    header.reference_revision = revision[0];
    header.significant_revision = revision[1];
    header.error_detection = revision[2];
    header.spare = revision[3];
    return StampedStatus::kOk;
}

}  // namespace filecaddy::codecs
