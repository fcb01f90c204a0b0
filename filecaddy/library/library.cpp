// library.cpp -- the LBR format: directory sizes, entry names, the CRC, and
// reading and writing the directory of the open library.
#include "filecaddy/library/library.h"

#include <algorithm>
#include <cstring>

#include "filecaddy/core/console.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {

LibraryState library;

namespace {

// Bytes DOS takes in a name besides letters and digits; 0x80 and above are
// taken too, except 0xFF.
bool name_byte(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c >= 0x80) return c != 0xFF;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool name_part(const char* begin, const char* end, size_t most) {
    const size_t size = static_cast<size_t>(end - begin);
    if (size > most) return false;
    return std::all_of(begin, end, [](char c) { return name_byte(static_cast<uint8_t>(c)); });
}

}  // namespace

int entries_for_slots(int slots) {
    return std::min(kMaxLibraryEntries,
                    (slots + 1 + kEntriesPerRecord - 1) / kEntriesPerRecord * kEntriesPerRecord);
}

void init_library_directory(LibraryState& lib, int slots) {
    lib.lib_entry_count = static_cast<uint16_t>(entries_for_slots(slots));
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        lib.lib_directory[i] = LibraryEntry{};
        lib.lib_directory[i].status = kFreeSlot;
    }
    LibraryEntry& self = lib.lib_directory[0];
    self.status = kActiveMember;
    self.index = 0;
    self.length = static_cast<uint16_t>(lib.lib_entry_count / kEntriesPerRecord);
}

void set_active_member(LibraryEntry& entry, const char fcb[11], uint32_t index, uint32_t length,
                       uint16_t crc) {
    entry = LibraryEntry{};
    entry.status = kActiveMember;
    std::memcpy(entry.name, fcb, sizeof entry.name + sizeof entry.ext);
    entry.index = static_cast<uint16_t>(index);
    entry.length = static_cast<uint16_t>(length);
    entry.rest[0] = static_cast<uint8_t>(crc & 0xFF);
    entry.rest[1] = static_cast<uint8_t>(crc >> 8);
}

MemberName member_text_name(const LibraryEntry& entry) {
    MemberName name{};
    if (entry.name[0] == '\0') return name;
    size_t n = 0;
    for (size_t i = 0; i < sizeof entry.name && entry.name[i] != ' ' && entry.name[i] != '\0'; ++i)
        name.text[n++] = dos::ascii_upper(entry.name[i]);
    name.text[n++] = '.';
    for (size_t i = 0; i < sizeof entry.ext && entry.ext[i] != ' ' && entry.ext[i] != '\0'; ++i)
        name.text[n++] = dos::ascii_upper(entry.ext[i]);
    return name;
}

void cvt_to_fcb(const char* text, char fcb[11]) {
    const char* p = text;
    for (int i = 0; i < 8; ++i) {
        if (*p == '\0' || *p == '.') {
            fcb[i] = ' ';
        } else if (*p == '*') {
            fcb[i] = '?';
        } else {
            fcb[i] = dos::ascii_upper(*p++);
        }
    }
    if (*p == '*') ++p;
    if (*p == '.') ++p;
    for (int i = 8; i < 11; ++i) {
        if (*p == '\0') {
            fcb[i] = ' ';
        } else if (*p == '*') {
            fcb[i] = '?';
        } else if (*p == '.') {
            show_alert("(cvt_to_fcb) Invalid Name");
        } else {
            fcb[i] = dos::ascii_upper(*p++);
        }
    }
}

bool extractable_name(const char* text) {
    const char* end = text + std::strlen(text);
    const char* dot = std::find(text, end, '.');
    if (dot == text) return false;
    if (!name_part(text, dot, 8)) return false;
    if (dot != end && !name_part(dot + 1, end, 3)) return false;
    char base[9] = {};
    std::memcpy(base, text, static_cast<size_t>(dot - text));
    return !dos::is_device_name(base) && !dos::is_device_name(text);
}

uint16_t directory_crc(const LibraryEntry* directory, int records) {
    LibraryEntry self = directory[0];
    self.rest[0] = 0;
    self.rest[1] = 0;
    uint16_t crc = crc16_update(0, reinterpret_cast<const uint8_t*>(&self), sizeof self);
    return crc16_update(crc, reinterpret_cast<const uint8_t*>(directory + 1),
                        sizeof(LibraryEntry) * (records * kEntriesPerRecord - 1));
}

DirectoryLoad load_library_directory(LibraryState& lib) {
    lib.lib_free = lib.lib_deleted = lib.lib_bad = 0;
    std::memset(lib.lib_marks, kMemberUntagged, sizeof lib.lib_marks);
    LibraryEntry& self = lib.lib_directory[0];
    dos::seek(lib.lib_handle, 0, dos::kFromStart);
    if (dos::read(lib.lib_handle, &self, sizeof self) != static_cast<int32_t>(sizeof self)) {
        return DirectoryLoad::kMessedUp;
    }
    const int records = self.length;
    if (records < 1 || records > kMaxDirectoryRecords) return DirectoryLoad::kNotALibrary;
    lib.lib_entry_count = static_cast<uint16_t>(records * kEntriesPerRecord);

    for (int i = 1; i < kMaxLibraryEntries; ++i) {
        lib.lib_directory[i] = LibraryEntry{};
        lib.lib_directory[i].status = kFreeSlot;
    }
    dos::seek(lib.lib_handle, 0, dos::kFromStart);
    const int32_t want = static_cast<int32_t>(record_offset(records));
    if (dos::read(lib.lib_handle, lib.lib_directory, want) != want) return DirectoryLoad::kMessedUp;
    std::memcpy(lib.lib_stored, lib.lib_directory, sizeof lib.lib_stored);

    const int64_t size = dos::seek(lib.lib_handle, 0, dos::kFromEnd);
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        LibraryEntry& entry = lib.lib_directory[i];
        const bool member = entry.status == kActiveMember || entry.status == kDeletedMember;
        if (member && int64_t{record_offset(uint32_t{entry.index} + entry.length)} > size) {
            entry.status = kBadMember;
            lib.lib_marks[i] = kMemberBad;
        }
        if (entry.status == kBadMember) {
            ++lib.lib_bad;
            lib.lib_marks[i] = kMemberBad;
        }
        if (entry.status == kDeletedMember) ++lib.lib_deleted;
        if (entry.status == kFreeSlot) ++lib.lib_free;
    }
    return DirectoryLoad::kLoaded;
}

bool store_library_directory(LibraryState& lib) {
    const int records = lib.lib_entry_count / kEntriesPerRecord;
    const size_t bytes = record_offset(records);
    if (std::memcmp(lib.lib_directory, lib.lib_stored, bytes) != 0) {
        const uint16_t crc = directory_crc(lib.lib_directory, records);
        lib.lib_directory[0].rest[0] = static_cast<uint8_t>(crc & 0xFF);
        lib.lib_directory[0].rest[1] = static_cast<uint8_t>(crc >> 8);
    }
    if (dos::seek(lib.lib_handle, 0, dos::kFromStart) != 0) return false;
    if (dos::write(lib.lib_handle, lib.lib_directory, bytes) != static_cast<int32_t>(bytes)) {
        return false;
    }
    std::memcpy(lib.lib_stored, lib.lib_directory, bytes);
    return true;
}

Transfer transfer_bytes(int from, int to, uint32_t count, uint8_t* buffer, uint32_t buffer_bytes,
                        bool pad_source, uint16_t* crc) {
    dos::expect_writes(to, count);
    while (count > 0) {
        const uint32_t block = std::min(count, buffer_bytes);
        count -= block;
        const int32_t got = dos::read(from, buffer, block);
        if (got < 0) return Transfer::kReadFailed;
        if (static_cast<uint32_t>(got) < block) {
            // A member is never shorter than its records: the file changed
            // under the library.  Bytes left over from the last block must
            // not go out as the member's.
            if (!pad_source) return Transfer::kReadFailed;
            std::memset(buffer + got, 0, block - static_cast<uint32_t>(got));
        }
        if (crc != nullptr) *crc = crc16_update(*crc, buffer, block);
        if (dos::write(to, buffer, block) != static_cast<int32_t>(block)) {
            return Transfer::kWriteFailed;
        }
    }
    return Transfer::kDone;
}

int start_new_directory(const LibraryState& lib, int slots, LibraryEntry* fresh) {
    const int count = entries_for_slots(slots);
    fresh[0] = lib.lib_directory[0];
    fresh[0].status = kActiveMember;
    fresh[0].index = 0;
    fresh[0].length = static_cast<uint16_t>(count / kEntriesPerRecord);
    for (int i = 1; i < kMaxLibraryEntries; ++i) {
        fresh[i] = LibraryEntry{};
        fresh[i].status = kFreeSlot;
    }
    return count / kEntriesPerRecord;
}

bool write_directory(int handle, LibraryEntry* directory, int records) {
    const uint16_t crc = directory_crc(directory, records);
    directory[0].rest[0] = static_cast<uint8_t>(crc & 0xFF);
    directory[0].rest[1] = static_cast<uint8_t>(crc >> 8);
    const int32_t bytes = static_cast<int32_t>(record_offset(records));
    return dos::seek(handle, 0, dos::kFromStart) == 0 &&
           dos::write(handle, directory, bytes) == bytes;
}

Repack repack_members(const LibraryState& lib, int to, LibraryEntry* fresh, uint8_t* buffer,
                      uint32_t buffer_bytes, void (*announce)(const LibraryEntry& member)) {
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
        if (end < 0 || end / kRecordBytes > kMaxRecordNumber) return Repack::kTooLarge;
        LibraryEntry& entry = fresh[next++];
        entry = old;
        entry.index = static_cast<uint16_t>(end / kRecordBytes);
        dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(old.index)), dos::kFromStart);
        switch (transfer_bytes(lib.lib_handle, to, record_offset(old.length), buffer, buffer_bytes,
                               false, nullptr)) {
            case Transfer::kReadFailed:
                return Repack::kReadFailed;
            case Transfer::kWriteFailed:
                return Repack::kWriteFailed;
            case Transfer::kDone:
                break;
        }
    }
    return Repack::kDone;
}

}  // namespace filecaddy
