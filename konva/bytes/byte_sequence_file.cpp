// byte_sequence_file.cpp -- reading and saving byte-sequence files.
#include "konva/bytes/byte_sequence_file.h"

#include "platform/dos.h"

namespace konva {

namespace {

// Ties a status to its text. The lookup compares the status field, not the position, so the rows
// may stand in any order.
struct StatusMessage {
    SequenceFileStatus status;
    const char* text;
};

constexpr StatusMessage kMessages[] = {
    {SequenceFileStatus::kOk, ""},
    {SequenceFileStatus::kCannotRead, "Error reading disk file."},
    {SequenceFileStatus::kTooLarge, "File size too large (max 31 bytes)."},
    {SequenceFileStatus::kCountTooLarge, "Byte at offset 0 too large. File not usable."},
    {SequenceFileStatus::kCannotCreate, "Error creating file. Try different path."},
    {SequenceFileStatus::kWriteFailed, "Error writing to disk."},
};

// The count byte and the data bytes, as one area of 31 bytes.
uint8_t* file_area(SequenceRecord& record) {
    // This relies on the text of the record following its length byte directly, so that writing 31
    // bytes from here fills both.
    return &record.length;
}

SequenceFileStatus read_open_file(int handle, SequenceRecord& record) {
    // Seeking to the end yields the size but leaves the position there, so the file must be wound
    // back before it is read.
    const int64_t size = dos::seek(handle, 0, dos::kFromEnd);
    if (size < 0) return SequenceFileStatus::kCannotRead;
    // This must come before the read: it is what keeps the read within the 31-byte area.
    if (size > kMaxSequenceFileBytes) return SequenceFileStatus::kTooLarge;
    if (dos::seek(handle, 0, dos::kFromStart) < 0) return SequenceFileStatus::kCannotRead;
    // An empty file asks for 0 bytes and leaves the cleared record as it is, a sequence of length
    // 0. A negative result is also below the size and is refused with the short reads.
    const int32_t got = dos::read(handle, file_area(record), static_cast<uint32_t>(size));
    if (got < size) return SequenceFileStatus::kCannotRead;
    // The size check cannot catch this: a file holding just 0xFF is one byte long, yet claims 255
    // bytes where the record has room for 30.
    if (record.length > kMaxSequenceLength) return SequenceFileStatus::kCountTooLarge;
    return SequenceFileStatus::kOk;
}

}  // namespace

const char* sequence_file_message(SequenceFileStatus status) {
    for (const StatusMessage& m : kMessages) {
        if (m.status == status) return m.text;
    }
    return "";
}

SequenceFileStatus read_sequence_file(const char* name, SequenceRecord& record) {
    // Cleared before the open, so that a name that cannot be opened also leaves the record empty.
    record.clear();
    const int handle = dos::open(name, dos::kReadOnlyAccess);
    if (handle < 0) return SequenceFileStatus::kCannotRead;
    const SequenceFileStatus status = read_sequence_handle(handle, record);
    dos::close(handle);
    return status;
}

SequenceFileStatus read_sequence_handle(int handle, SequenceRecord& record) {
    record.clear();
    const SequenceFileStatus status = read_open_file(handle, record);
    // A refused read may already have put bytes or too large a count into the record.
    if (status != SequenceFileStatus::kOk) record.clear();
    return status;
}

SequenceFileStatus save_sequence_file(const char* name, const SequenceRecord& record,
                                      const char* source_name, const char* target_name) {
    // The names are compared before anything is created, since creating over an existing source
    // would destroy its contents.
    if (dos::same_file(name, source_name) || dos::same_file(name, target_name)) {
        return SequenceFileStatus::kCannotCreate;
    }
    const int handle = dos::create(name, 0);
    if (handle < 0) return SequenceFileStatus::kCannotCreate;
    // Not left half-written should the program end before it is closed.
    dos::mark_unfinished(handle);
    // The target does not exist yet; once the new file does, a name that
    // reaches it through another spelling (case, alias, path) shows.
    if (dos::same_file(name, target_name)) {
        dos::close(handle);
        // The name reaches the target, so the file just made is removed again and the target's
        // name stays free.
        dos::delete_file(name);
        return SequenceFileStatus::kCannotCreate;
    }
    // An empty sequence still writes its count byte; a sequence of two bytes writes three.
    const uint32_t size = 1u + record.length;
    const int32_t written = dos::write(handle, &record.length, size);
    // The close comes before the outcome is judged, because a failed close also counts as a failed
    // save and the handle must be released before the file is deleted.
    const int closed = dos::close(handle);
    if (written != static_cast<int32_t>(size) || closed < 0) {
        dos::delete_file(name);
        return SequenceFileStatus::kWriteFailed;
    }
    return SequenceFileStatus::kOk;
}

}  // namespace konva
