// library.h -- LBR libraries: the file format, the one open library
// (LibraryState) and the routines that read and write its directory.
//
// A library is one file of 128-byte records.  Records 0 to D-1 hold the
// directory, four 32-byte entries a record; entry 0 describes the directory
// itself and entries 1 to 4D-1 are the slots.  Every member is a run of
// whole records after the directory.  16-bit fields are stored low byte
// first, which is the byte order of this machine too.
//
// Nothing here writes to the screen (but cvt_to_fcb's report of a name it
// cannot take): the commands of library mode call these routines and say
// what happened.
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
extern LibraryState library;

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

// Writes the 11-byte name-and-extension form of a plain file name.  A '.'
// in the extension part is reported ("(cvt_to_fcb) Invalid Name") once for
// each position it leaves unfilled; names of the list never have one.
void cvt_to_fcb(const char* text, char fcb[11]);

// Whether a member's text name can be a file in the directory it is
// extracted to: a DOS name of 1 to 8 and 0 to 3 characters DOS takes in
// names (no drive, separator, second dot or blank), and no device.
bool extractable_name(const char* text);

// Makes `entry` the slot of a member just stored: active, named by `fcb`,
// at record `index` for `length` records, with its CRC in bytes 16 and 17
// and the rest of the entry zero.
void set_active_member(LibraryEntry& entry, const char fcb[11], uint32_t index, uint32_t length,
                       uint16_t crc);

// The directory CRC: over all `records` directory records, with the two
// bytes where entry 0 keeps it taken as zero.
uint16_t directory_crc(const LibraryEntry* directory, int records);

// Reads the directory of lib_handle into lib_directory, finds the members
// that run past the end of the file (they become bad), and counts the free,
// deleted and bad slots.  Marks become blank (NUL for bad members).
enum class DirectoryLoad {
    kLoaded,
    kNotALibrary,  // entry 0's length is not 1 to 64
    kMessedUp,     // the file is shorter than its directory
};
DirectoryLoad load_library_directory(LibraryState& lib);

// Writes lib_directory back at the start of the file.  A directory that
// differs from what the file holds gets its new CRC in entry 0 first; one
// that does not is written as it was.  false when the write failed or was
// short.
bool store_library_directory(LibraryState& lib);

// Copies `count` bytes from handle `from` to handle `to` through `buffer`
// (`buffer_bytes`, the one transfer buffer) a block at a time.  With
// `pad_source`, a source that ends early is made up with zero bytes (a file
// being added whose last record is not full).  `crc`, when given, is
// updated over every byte written.
enum class Transfer { kDone, kReadFailed, kWriteFailed };
Transfer transfer_bytes(int from, int to, uint32_t count, uint8_t* buffer, uint32_t buffer_bytes,
                        bool pad_source, uint16_t* crc);

// Reorganizing: the directory of a new library for `slots` requested
// slots, all free, with entry 0 carrying the other bytes of `lib`'s entry 0.
// Returns its number of records.
int start_new_directory(const LibraryState& lib, int slots, LibraryEntry* fresh);
// Writes a directory of `records` records, with its CRC, at the start of
// the file on `handle`; false when the write failed or was short.
bool write_directory(int handle, LibraryEntry* directory, int records);
// Copies every active member of `lib` behind the directory of the new
// library on `to`, in slot order, each into the next slot of `fresh` and
// starting where the file ends.  A member's records are copied unchanged,
// so bytes 16 to 31 of its entry (its CRC among them) stay true and go with
// it.  `announce`, when given, is told of each member before it is copied.
enum class Repack { kDone, kReadFailed, kWriteFailed, kTooLarge };
Repack repack_members(const LibraryState& lib, int to, LibraryEntry* fresh, uint8_t* buffer,
                      uint32_t buffer_bytes, void (*announce)(const LibraryEntry& member));

}  // namespace filecaddy
