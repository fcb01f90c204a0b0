// file_table.h -- the directory list: the entries of one directory read into
// memory, the file pointer, the list header and the line of one entry.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace filecaddy {

// One directory entry.  The first five fields are the 22 bytes of a search
// record from its offset 21, in the same layout.
#pragma pack(push, 1)
struct FileEntry {
    uint8_t attributes;  // DOS attribute bits (never a volume label)
    uint16_t time;       // packed: hours 15-11, minutes 10-5, seconds/2 4-0
    uint16_t date;       // packed: year-1980 15-9, month 8-5, day 4-0
    uint32_t size;       // bytes
    char name[13];       // NAME.EXT as DOS gives it, NUL-ended
    char tag;            // ' ' untagged, 'T' tagged, 'A' processed, 'D' deleted
};
#pragma pack(pop)
static_assert(sizeof(FileEntry) == 23);

constexpr int kMaxEntries = 512;

// Tag marks.
constexpr char kUntagged = ' ';
constexpr char kTagged = 'T';
constexpr char kProcessed = 'A';
constexpr char kDeleted = 'D';

struct FileTable {
    FileEntry entries[kMaxEntries];
    int16_t count;      // entries in use, 0 to 512
    int16_t pointer;    // the entry at the file pointer; 0 after every read
    int32_t tag_total;  // the sum of the sizes of the entries marked 'T'
};
extern FileTable file_table;

constexpr int kFileSpecBytes = 13;       // 12 characters and the NUL
constexpr int kCurrentDirBytes = 67;     // 66 characters and the NUL
constexpr int kSearchPatternBytes = 80;  // a drive and path and a name pattern

// The host file each name of the list stood for when the directory was
// read, so that a command can tell that a name now names another file.
struct ListedFile {
    char name[13];
    dos::FileIdentity identity;
};

struct DirectoryState {
    // The list while list_directory_names reads another directory.
    FileEntry saved_entries[kMaxEntries];
    ListedFile listed_files[kMaxEntries];  // in the order they were read
    int16_t listed_count;
    ListedFile saved_listed_files[kMaxEntries];
    // The name pattern of the list ("*.*" or the one from the command line).
    char file_spec[kFileSpecBytes];
    // What the next read_directory hands to DOS.
    char search_pattern[kSearchPatternBytes];
    // The logged drive and directory: "A:\" for a root, "A:\DIR\SUB" otherwise.
    char current_dir[kCurrentDirBytes];
    // The drive letter of the directory the list shows: the logged one, or
    // the one the search pattern names (Add in library mode lists another).
    char listed_drive;
    uint32_t disk_size;   // bytes, set by show_list_header
    uint32_t free_space;  // bytes, set by show_list_header
    dos::SearchRecord search_record;
};
extern DirectoryState directory;

inline bool is_directory(const FileEntry& entry) {
    return (entry.attributes & dos::kDirectory) != 0;
}
// The entry at the file pointer (the list must not be empty).
inline FileEntry& entry_at_pointer() {
    return file_table.entries[file_table.pointer];
}

// Reads the entries that match directory.search_pattern into the table,
// sorted; clears the marks, tag_total and the pointer.  Shows its progress.
void read_directory();
// Whether entry `entry` of the list still names the host file it named when
// the directory was read: false when that file has gone or another has
// taken its name.
bool entry_still_listed(const FileEntry& entry);
// After a command renamed the file of an entry: the file stays the one the
// list read, under its new name.
void listed_file_renamed(const char* old_name, const char* new_name);
// search_pattern = file_spec, read_directory, show_list_header, pointer 0.
void reread_directory();
// current_dir from DOS: the current drive and its directory.
void take_current_directory();
// take_current_directory, then reread_directory.
void log_current_directory();
// The recovery when a file of the list cannot be opened: tells the user and
// reads the logged directory again.  The caller then gives up that file.
void diskette_changed();
// Prints the current directory, disk size, free space, the number of files
// and the column headings.
void show_list_header();
// Bytes in `clusters` clusters of a drive, capped at what 32 bits can show.
uint32_t cluster_bytes(uint16_t clusters, const dos::FreeSpace& space);
// Prints the line of the entry at the pointer, ending in ": " ("\nNo Files."
// for an empty list).
void show_entry_line();
// Move the pointer with wrap-around (only while the list is not empty).
void step_forward();
void step_back();
// The "Directory Of" listing of `path` (a buffer with room for one more
// character: a backslash is appended when it does not end in one).  The list
// is put back as it was.
void list_directory_names(char* path);

// Builds the line show_entry_line prints for `entry` as entry number
// `index` (0-based) into `out`, without the leading line feed.
void format_entry_line(char* out, int size, const FileEntry& entry, int index);

// Names printed six to a line in columns of 13, with a page pause after
// every 23 full lines.
struct NameListing {
    int printed = 0;  // names printed so far
    // ESC at a page pause ends the caller's listing (no line feed after it).
    bool escape_ends_at_pause = false;
};
// Prints `name` in the listing.  Returns the key read at a page pause
// (after this name), or 0 when there was none.
uint8_t list_name(NameListing& listing, const char* name);

}  // namespace filecaddy
