// library.h -- LBR libraries: the file format, the one open library
// (LibraryState) and the routines that read and write its directory.
//
// A library is one file of 128-byte records.  Records 0 to D-1 hold the
// directory, four 32-byte entries a record; entry 0 describes the directory
// itself and entries 1 to 4D-1 are the slots.  Every member is a run of
// whole records after the directory.  16-bit fields are stored low byte
// first, which is the byte order of this machine too.
//
// Nothing here asks or shows anything: the operations on a library
// (library/operations.h) are built on these routines, and library mode and
// the command-line front say what happened.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "filecaddy/library/crc16.h"

namespace filecaddy {

static_assert(std::endian::native == std::endian::little,
              "library entries are read into memory as they are stored");

constexpr uint32_t kRecordBytes = 128;
constexpr int kEntriesPerRecord = 4;
constexpr int kMaxLibraryEntries = 256;
constexpr int kMaxDirectoryRecords = kMaxLibraryEntries / kEntriesPerRecord;
// Record numbers and counts are 16 bits: a member starts at record 65535 at
// the latest and holds 65535 records at most.
constexpr uint32_t kMaxRecordNumber = 0xFFFF;

// Slot status bytes.  Any other value is carried unchanged and never counted,
// shown or given to a new member.
constexpr uint8_t kActiveMember = 0x00;
constexpr uint8_t kBadMember = 0xFD;
constexpr uint8_t kDeletedMember = 0xFE;
constexpr uint8_t kFreeSlot = 0xFF;

// Member tag marks: blank, 'T' tagged, 'A' tagged and since extracted or
// printed, NUL for a bad member.
constexpr char kMemberUntagged = ' ';
constexpr char kMemberTagged = 'T';
constexpr char kMemberProcessed = 'A';
constexpr char kMemberBad = '\0';

#pragma pack(push, 1)
struct LibraryEntry {
    uint8_t status;
    char name[8];  // upper case, blank-padded
    char ext[3];
    uint16_t index;   // the member's first record
    uint16_t length;  // records
    // Not interpreted, except that a member entry holds its CRC in the first
    // two bytes and entry 0 the directory's CRC there.
    uint8_t rest[16];
};
#pragma pack(pop)
static_assert(sizeof(LibraryEntry) == 32);

constexpr size_t kLibraryPathBytes = 128;

struct LibraryState {
    int lib_handle = 0;  // 0: no library is open
    char lib_path[kLibraryPathBytes] = {};
    uint16_t lib_entry_count = 0;  // entry 0 included
    LibraryEntry lib_directory[kMaxLibraryEntries] = {};
    char lib_marks[kMaxLibraryEntries] = {};
    uint16_t lib_pointer = 0;  // the slot at the member pointer; 0 is none
    uint16_t lib_free = 0;
    uint16_t lib_deleted = 0;
    uint8_t lib_bad = 0;
    uint32_t lib_member_end = 0;  // just past the member viewed or printed
    // The library could be opened for reading only (a write-protected drive,
    // a host file the user may not change): nothing is ever written to it.
    bool lib_read_only = false;
    // The directory as the file holds it, so that writing back a directory
    // that did not change leaves the file byte for byte as it was.
    LibraryEntry lib_stored[kMaxLibraryEntries] = {};
};

inline bool library_open(const LibraryState& lib) {
    return lib.lib_handle != 0;
}
inline uint32_t record_offset(uint32_t record) {
    return record * kRecordBytes;
}

// The number of directory entries for a requested number of slots (1 to
// 256): n+1 rounded up to a multiple of 4, at most 256.
int entries_for_slots(int slots);

// Sets lib_entry_count for `slots` requested slots and rebuilds the
// directory in memory: every slot free (status 0xFF, the rest zero), entry 0
// active with index 0 and the directory's length.  The other bytes of entry
// 0 are left as they were.
void init_library_directory(LibraryState& lib, int slots);

// The name of an entry as text: name, a dot, extension, upper case (the dot
// also when the extension is blank); empty for a free slot's zero name.
struct MemberName {
    char text[13];
};
MemberName member_text_name(const LibraryEntry& entry);

// A member name or wildcard as a user types it, in the 11-byte form of an
// entry's name and extension.  Every character but '*', '?' and the dot
// stands for itself, upper-cased, so that the CP/M names DOS refuses
// ("WIPE12+.COM", "HEB/BRAD.INF") can be named; '*' fills the rest of its
// part with '?', which stands for any character.  A text without a dot
// names the members without an extension, as the list's wildcards do.
// `possible` is false for a text that no member name fits (a part too
// long, a second dot).
struct MemberPattern {
    char fcb[11];
    bool possible;
};
MemberPattern member_pattern(const char* text);
// Whether the member's name, as member_text_name shows it (each part up to
// its first blank), fits the pattern.
bool member_name_fits(const LibraryEntry& entry, const MemberPattern& pattern);

// Writes the 11-byte name-and-extension form of a plain file name.  A '.'
// in the extension part leaves its position as it was; the result is the
// number of such positions, each of which library mode reports ("(cvt_to_fcb)
// Invalid Name").  Names of the list never have one.
int cvt_to_fcb(const char* text, char fcb[11]);

// The name a member is extracted under: its stored name made a usable DOS
// name by the one rule for stored names (codecs/stored_name.h), so that it
// lands in the directory chosen whatever the library holds.  false, with
// `out` empty, when nothing of the name is left to name a file.
bool member_file_name(const LibraryEntry& entry, char out[13]);

// Makes `entry` the slot of a member just stored: active, named by `fcb`,
// at record `index` for `length` records, with its CRC in bytes 16 and 17
// and the rest of the entry zero.
void set_active_member(LibraryEntry& entry, const char fcb[11], uint32_t index, uint32_t length,
                       uint16_t crc);

// The directory CRC: over all `records` directory records, with the two
// bytes where entry 0 keeps it taken as zero.
uint16_t directory_crc(const LibraryEntry* directory, int records);

}  // namespace filecaddy
