// byte_sequence_file.h -- the sequences of Menu Two's replace, as typed and
// as kept in a byte-sequence file.
//
// A sequence lives in a DOS line-input record of capacity 30: the count
// byte is its length, the data bytes follow.  A byte-sequence file holds at
// most 31 bytes: the length N (0 to 30) and the N bytes.  Reading places the
// file's bytes over the count and data bytes of a record cleared to zeros,
// so a file shorter than N + 1 bytes gives zeros for the missing bytes.
#pragma once

#include <cstdint>

#include "konva/line_record.h"

namespace konva {

using SequenceRecord = LineRecord<30>;

constexpr uint8_t kMaxSequenceLength = 30;
constexpr int kMaxSequenceFileBytes = 1 + kMaxSequenceLength;

inline const uint8_t* sequence_bytes(const SequenceRecord& record) {
    return reinterpret_cast<const uint8_t*>(record.text);
}

enum class SequenceFileStatus {
    kOk,
    kCannotRead,     // cannot be opened, or gave fewer bytes than its size
    kTooLarge,       // more than 31 bytes
    kCountTooLarge,  // a count byte above 30
    kCannotCreate,   // the file to save cannot be made
    kWriteFailed,    // the save wrote fewer bytes, or the close failed
};

// The message shown for a status other than kOk.
const char* sequence_file_message(SequenceFileStatus status);

// Reads the byte-sequence file `name` into `record`.  On a refusal the
// record is left empty.  The file is closed on every way out.
SequenceFileStatus read_sequence_file(const char* name, SequenceRecord& record);
// The same from a file already open on `handle`, which stays open.
SequenceFileStatus read_sequence_handle(int handle, SequenceRecord& record);

// Writes the sequence of `record` as the byte-sequence file `name`
// (N + 1 bytes).  It never takes the place of the source being processed,
// nor of the target that processing will create over it: both are
// kCannotCreate.  A file left short by a failed write is deleted, so that it
// is never read back as a sequence.
SequenceFileStatus save_sequence_file(const char* name, const SequenceRecord& record,
                                      const char* source_name, const char* target_name);

}  // namespace konva
