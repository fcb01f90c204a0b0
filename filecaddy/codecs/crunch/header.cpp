// header.cpp -- reading the head of a crunched or CrLZH file.
#include "filecaddy/codecs/crunch/header.h"

namespace filecaddy::crunch {

HeaderStatus read_stamped_header(codecs::BlockReader& input, StampedHeader& header) {
    header = StampedHeader{};
    // A name field may carry a comment of any length; what does not fit is
    // read past, so that any field ends at its NUL or at the end of the file.
    size_t kept = 0;
    while (true) {
        int c = input.next();
        if (c < 0) {
            header.stored_name[0] = '\0';
            return HeaderStatus::kCutShort;
        }
        if (c == 0) break;
        if (kept + 1 < kKeptNameBytes) header.stored_name[kept++] = static_cast<char>(c);
    }
    header.stored_name[kept] = '\0';
    if (!codecs::usable_name({header.stored_name, kept}, codecs::StoredIn::kCompressedFile,
                             header.output_name)) {
        return HeaderStatus::kNoUsableName;
    }
    uint8_t revision[4];
    for (uint8_t& byte : revision) {
        int c = input.next();
        if (c < 0) return HeaderStatus::kNoRevision;
        byte = static_cast<uint8_t>(c);
    }
    header.reference_revision = revision[0];
    header.significant_revision = revision[1];
    header.error_detection = revision[2];
    header.spare = revision[3];
    return HeaderStatus::kOk;
}

}  // namespace filecaddy::crunch
