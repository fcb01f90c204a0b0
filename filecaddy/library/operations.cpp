// operations.cpp -- the operations on an LBR library: reading and writing
// its directory, storing, extracting, deleting and undeleting members, and
// packing the active members into a new library.
//
// A member being added goes to the end of the library file, so an Add never
// touches the records of another member, and a copy that fails is cut off
// the file again: nothing is left of it.
#include "filecaddy/library/operations.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

namespace filecaddy::lbr {
namespace {

// Moves a slot's count from its old state to its new one; active members
// are not counted.
void recount(LibraryState& lib, uint8_t from, uint8_t to) {
    auto count = [&lib](uint8_t status, int step) {
        if (status == kFreeSlot) lib.lib_free = static_cast<uint16_t>(lib.lib_free + step);
        if (status == kDeletedMember) {
            lib.lib_deleted = static_cast<uint16_t>(lib.lib_deleted + step);
        }
        if (status == kBadMember) lib.lib_bad = static_cast<uint8_t>(lib.lib_bad + step);
    };
    count(from, -1);
    count(to, +1);
}

void free_slots_from(LibraryEntry* directory, int first) {
    for (int i = first; i < kMaxLibraryEntries; ++i) {
        directory[i] = LibraryEntry{};
        directory[i].status = kFreeSlot;
    }
}

// Copies `count` bytes from handle `from` to handle `to` a block at a time.
// With `pad_source`, a source that ends early is made up with zero bytes (a
// file being added whose last record is not full).  `crc`, when given, is
// updated over every byte written.
Transfer transfer_bytes(int from, int to, uint32_t count, TransferBuffer buffer, bool pad_source,
                        uint16_t* crc) {
    dos::expect_writes(to, count);
    while (count > 0) {
        const uint32_t block = std::min(count, buffer.size);
        count -= block;
        const int32_t got = dos::read(from, buffer.bytes, block);
        if (got < 0) return Transfer::kReadFailed;
        if (static_cast<uint32_t>(got) < block) {
            // A member is never shorter than its records: the file changed
            // under the library.  Bytes left over from the last block must
            // not go out as the member's.
            if (!pad_source) return Transfer::kReadFailed;
            std::memset(buffer.bytes + got, 0, block - static_cast<uint32_t>(got));
        }
        if (crc != nullptr) *crc = crc16_update(*crc, buffer.bytes, block);
        if (dos::write(to, buffer.bytes, block) != static_cast<int32_t>(block)) {
            return Transfer::kWriteFailed;
        }
    }
    return Transfer::kDone;
}

// Writes a directory of `records` records, with its CRC, at the start of
// the file on `handle`; false when the write failed or was short.
bool write_new_directory(int handle, LibraryEntry* directory, int records) {
    const uint16_t crc = directory_crc(directory, records);
    directory[0].rest[0] = static_cast<uint8_t>(crc & 0xFF);
    directory[0].rest[1] = static_cast<uint8_t>(crc >> 8);
    const int32_t bytes = static_cast<int32_t>(record_offset(records));
    return dos::seek(handle, 0, dos::kFromStart) == 0 &&
           dos::write(handle, directory, bytes) == bytes;
}

bool write_directory_to(LibraryState& lib, int handle) {
    const int records = lib.lib_entry_count / kEntriesPerRecord;
    const size_t bytes = record_offset(records);
    if (std::memcmp(lib.lib_directory, lib.lib_stored, bytes) != 0) {
        const uint16_t crc = directory_crc(lib.lib_directory, records);
        lib.lib_directory[0].rest[0] = static_cast<uint8_t>(crc & 0xFF);
        lib.lib_directory[0].rest[1] = static_cast<uint8_t>(crc >> 8);
    }
    if (dos::seek(handle, 0, dos::kFromStart) != 0) return false;
    if (dos::write(handle, lib.lib_directory, bytes) != static_cast<int32_t>(bytes)) return false;
    std::memcpy(lib.lib_stored, lib.lib_directory, bytes);
    return true;
}

// Cuts the library file back to `record`, where a member that could not
// be stored began.
void cut_back(int handle, uint32_t record, TransferBuffer buffer) {
    dos::seek(handle, static_cast<int32_t>(record_offset(record)), dos::kFromStart);
    dos::write(handle, buffer.bytes, 0);
}

}  // namespace

OpenResult open(LibraryState& lib, int handle, bool read_only) {
    lib.lib_handle = 0;
    lib.lib_free = lib.lib_deleted = lib.lib_bad = 0;
    std::memset(lib.lib_marks, kMemberUntagged, sizeof lib.lib_marks);
    LibraryEntry& self = lib.lib_directory[0];
    dos::seek(handle, 0, dos::kFromStart);
    const int32_t got = dos::read(handle, &self, sizeof self);
    if (got < 0) return OpenResult::kReadFailed;
    if (got != static_cast<int32_t>(sizeof self)) return OpenResult::kMessedUp;
    const int records = self.length;
    if (records < 1 || records > kMaxDirectoryRecords) return OpenResult::kNotALibrary;
    const uint16_t entry_count = static_cast<uint16_t>(records * kEntriesPerRecord);

    free_slots_from(lib.lib_directory, 1);
    dos::seek(handle, 0, dos::kFromStart);
    const int32_t want = static_cast<int32_t>(record_offset(records));
    const int32_t read = dos::read(handle, lib.lib_directory, want);
    if (read < 0) return OpenResult::kReadFailed;
    if (read != want) return OpenResult::kMessedUp;
    std::memcpy(lib.lib_stored, lib.lib_directory, sizeof lib.lib_stored);

    const int64_t size = dos::seek(handle, 0, dos::kFromEnd);
    for (int i = 1; i < entry_count; ++i) {
        LibraryEntry& entry = lib.lib_directory[i];
        const bool member = entry.status == kActiveMember || entry.status == kDeletedMember;
        if (member && int64_t{record_offset(uint32_t{entry.index} + entry.length)} > size) {
            entry.status = kBadMember;
        }
        if (entry.status == kBadMember) lib.lib_marks[i] = kMemberBad;
        recount(lib, kActiveMember, entry.status);
    }
    lib.lib_entry_count = entry_count;
    lib.lib_handle = handle;
    lib.lib_read_only = read_only;
    return OpenResult::kOpened;
}

bool make(LibraryState& lib, int handle, int slots) {
    lib.lib_handle = 0;
    init_library_directory(lib, slots);
    LibraryEntry& self = lib.lib_directory[0];
    std::memset(self.name, ' ', sizeof self.name);
    std::memset(self.ext, ' ', sizeof self.ext);
    std::memset(self.rest, 0, sizeof self.rest);
    // Nothing of it is on disk yet.
    std::memset(lib.lib_stored, 0, sizeof lib.lib_stored);
    std::memset(lib.lib_marks, kMemberUntagged, sizeof lib.lib_marks);
    lib.lib_bad = 0;
    lib.lib_deleted = 0;
    lib.lib_free = static_cast<uint16_t>(lib.lib_entry_count - 1);
    if (!write_directory_to(lib, handle)) return false;
    lib.lib_handle = handle;
    lib.lib_read_only = false;
    return true;
}

bool write_directory(LibraryState& lib) {
    if (lib.lib_read_only) return true;
    return write_directory_to(lib, lib.lib_handle);
}

bool close(LibraryState& lib) {
    const bool written = write_directory(lib);
    const int handle = lib.lib_handle;
    lib.lib_handle = 0;
    lib.lib_read_only = false;
    dos::close(handle);
    return written;
}

int slot_named(const LibraryState& lib, const char fcb[11]) {
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        const uint8_t status = entry.status;
        if (status != kActiveMember && status != kDeletedMember && status != kBadMember) continue;
        if (std::memcmp(entry.name, fcb, sizeof entry.name + sizeof entry.ext) == 0) return i;
    }
    return 0;
}

int first_free_slot(const LibraryState& lib) {
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        if (lib.lib_directory[i].status == kFreeSlot) return i;
    }
    return 0;
}

int slots_needed(const LibraryState& lib) {
    return lib.lib_entry_count - lib.lib_deleted - lib.lib_free;
}

bool member_fits(const LibraryState& lib, uint32_t size) {
    const int64_t end = dos::seek(lib.lib_handle, 0, dos::kFromEnd);
    return end >= 0 && end / kRecordBytes <= kMaxRecordNumber &&
           (uint64_t{size} + kRecordBytes - 1) / kRecordBytes <= kMaxRecordNumber;
}

Added add_member(LibraryState& lib, int slot, const char fcb[11], int source, uint32_t size,
                 TransferBuffer buffer) {
    const int64_t end = dos::seek(lib.lib_handle, 0, dos::kFromEnd);
    const uint32_t index = static_cast<uint32_t>(std::max<int64_t>(end, 0) / kRecordBytes);
    const uint32_t length =
        static_cast<uint32_t>((uint64_t{size} + kRecordBytes - 1) / kRecordBytes);
    Added added{AddResult::kTooLarge, static_cast<uint16_t>(index), static_cast<uint16_t>(length)};
    if (index > kMaxRecordNumber || length > kMaxRecordNumber) return added;
    // A library of another program may end inside a record: the member
    // starts at that record, as its index says.
    dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(index)), dos::kFromStart);
    uint16_t crc = 0;
    switch (transfer_bytes(source, lib.lib_handle, record_offset(length), buffer, true, &crc)) {
        case Transfer::kReadFailed:
            added.result = AddResult::kReadFailed;
            cut_back(lib.lib_handle, index, buffer);
            return added;
        case Transfer::kWriteFailed:
            added.result = AddResult::kWriteFailed;
            cut_back(lib.lib_handle, index, buffer);
            return added;
        case Transfer::kDone:
            break;
    }
    LibraryEntry& entry = lib.lib_directory[slot];
    recount(lib, entry.status, kActiveMember);
    set_active_member(entry, fcb, index, length, crc);
    added.result = AddResult::kStored;
    return added;
}

void mark_unfinished(LibraryState& lib, int slot, const char fcb[11], const Added& attempt) {
    LibraryEntry& entry = lib.lib_directory[slot];
    if (entry.status != kFreeSlot) return;
    recount(lib, kFreeSlot, kBadMember);
    entry = LibraryEntry{};
    entry.status = kBadMember;
    std::memcpy(entry.name, fcb, sizeof entry.name + sizeof entry.ext);
    entry.index = attempt.index;
    entry.length = attempt.length;
    lib.lib_marks[slot] = kMemberBad;
}

Transfer extract_member(const LibraryState& lib, int slot, int output, TransferBuffer buffer) {
    const LibraryEntry& entry = lib.lib_directory[slot];
    dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(entry.index)), dos::kFromStart);
    return transfer_bytes(lib.lib_handle, output, record_offset(entry.length), buffer, false,
                          nullptr);
}

bool delete_member(LibraryState& lib, int slot) {
    LibraryEntry& entry = lib.lib_directory[slot];
    if (slot == 0 || entry.status != kActiveMember) return false;
    recount(lib, kActiveMember, kDeletedMember);
    entry.status = kDeletedMember;
    return true;
}

bool undelete_member(LibraryState& lib, int slot) {
    LibraryEntry& entry = lib.lib_directory[slot];
    if (slot == 0 || entry.status != kDeletedMember) return false;
    recount(lib, kDeletedMember, kActiveMember);
    entry.status = kActiveMember;
    return true;
}

bool start_reorganized(const LibraryState& lib, int slots, int to, LibraryEntry* fresh) {
    const int records = entries_for_slots(slots) / kEntriesPerRecord;
    fresh[0] = lib.lib_directory[0];
    fresh[0].status = kActiveMember;
    fresh[0].index = 0;
    fresh[0].length = static_cast<uint16_t>(records);
    free_slots_from(fresh, 1);
    return write_new_directory(to, fresh, records);
}

Packed pack_members(const LibraryState& lib, int to, LibraryEntry* fresh, TransferBuffer buffer,
                    void (*announce)(const LibraryEntry& member)) {
    // The new library's room is set aside once, for every member.
    uint32_t records = 0;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        if (lib.lib_directory[i].status == kActiveMember) records += lib.lib_directory[i].length;
    }
    dos::seek(to, 0, dos::kFromEnd);
    dos::expect_writes(to, record_offset(records));
    int next = 1;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& old = lib.lib_directory[i];
        if (old.status != kActiveMember) continue;
        if (announce != nullptr) announce(old);
        const int64_t end = dos::seek(to, 0, dos::kFromEnd);
        // A member must start at a record number the index can hold.
        if (end < 0 || end / kRecordBytes > kMaxRecordNumber) return Packed::kTooLarge;
        LibraryEntry& entry = fresh[next++];
        entry = old;
        entry.index = static_cast<uint16_t>(end / kRecordBytes);
        dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(old.index)), dos::kFromStart);
        switch (
            transfer_bytes(lib.lib_handle, to, record_offset(old.length), buffer, false, nullptr)) {
            case Transfer::kReadFailed:
                return Packed::kReadFailed;
            case Transfer::kWriteFailed:
                return Packed::kWriteFailed;
            case Transfer::kDone:
                break;
        }
    }
    if (!write_new_directory(to, fresh, fresh[0].length)) return Packed::kWriteFailed;
    return Packed::kDone;
}

}  // namespace filecaddy::lbr
