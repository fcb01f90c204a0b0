// file_table.cpp -- reading a directory into the table, the list header,
// the line of the entry at the pointer, moving the pointer, and the
// "Directory Of" listing of another directory.
#include "filecaddy/core/file_table.h"

#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "platform/ascii.h"

namespace filecaddy {

// Static storage makes this all zeros before the first read, so the list starts out empty.
FileTable file_table;
// Value-initialized ({}), so that it is zeros from the start with no
// constructor run: one would write, and so fault in, every one of its pages.
DirectoryState directory{};

namespace {

// The five fields a search record gives, from its attribute byte on.
constexpr size_t kFoundBytes = 22;
// read_directory fills an entry with one block copy, so both layouts are pinned here: 1 + 2 + 2 +
// 4 + 13 bytes make 22. A field added or moved on either side would shift every value behind it.
static_assert(offsetof(FileEntry, tag) == kFoundBytes);
static_assert(offsetof(dos::SearchRecord, attribute) == 21);

// The six DOS attribute bits together, so that hidden and system files and directories are found
// too. Volume labels also match and are dropped by listed().
constexpr uint16_t kAllEntries = 0x3F;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int kNamesPerLine = 6;
// This must stay a multiple of kNamesPerLine, so that a page pause falls after a full line.
constexpr int kNamesPerPage = 138;  // 23 full lines

// Copies `text` behind the `length` characters of `out` (of `size` bytes),
// cutting it to fit; returns the new length.
size_t append(char* out, size_t size, size_t length, const char* text) {
    // One byte is kept back for the NUL: a buffer of 80 holds at most 79 characters. `length` must
    // be below `size` on entry.
    while (*text != '\0' && length + 1 < size)
        out[length++] = *text++;
    out[length] = '\0';
    return length;
}

// ARC is shown only when archive is the sole bit. A file that is archive and read-only shows
// "R..", and one with no bits set shows "...".
void attribute_text(uint8_t attributes, char out[4]) {
    if (attributes == dos::kArchive) {
        std::memcpy(out, "ARC", 4);
    } else if (attributes & dos::kDirectory) {
        std::memcpy(out, "DIR", 4);
    } else {
        out[0] = (attributes & dos::kReadOnly) ? 'R' : '.';
        out[1] = (attributes & dos::kHidden) ? 'H' : '.';
        out[2] = (attributes & dos::kSystem) ? 'S' : '.';
        out[3] = '\0';
    }
}

// A deleted entry has no sign of its own and shows a blank, like an untagged one.
char tag_column(char tag) {
    if (tag == kTagged) return '*';
    if (tag == kProcessed) return '#';
    return ' ';
}

bool listed(const dos::SearchRecord& found) {
    if (found.attribute & dos::kVolumeLabel) return false;
    // Outside library mode everything but a volume label is listed, the directories "." and ".."
    // included.
    if (!program.library_mode) return true;
    if (found.attribute & dos::kDirectory) return false;
    // The open library's own file is never among the libraries offered, nor
    // among the files Add may store in it.
    return program.open_library == nullptr || !(dos::found_identity() == program.open_library_file);
}

// Puts the list back as it was when it is dropped, also when a critical
// error abandons the listing: commands must never act on the entries of
// another directory under the logged one's name.
struct SavedList {
    // These initializers run before the constructor body, which relies on count and listed_count
    // for its copy sizes.
    int16_t count = file_table.count;
    int16_t pointer = file_table.pointer;
    int32_t tag_total = file_table.tag_total;
    int16_t listed_count = directory.listed_count;
    char listed_drive = directory.listed_drive;

    // The copies go to the one set of buffers in `directory`, so only one SavedList may be alive
    // at a time.
    SavedList() {
        std::memcpy(directory.saved_entries, file_table.entries, sizeof(FileEntry) * count);
        std::memcpy(directory.saved_listed_files, directory.listed_files,
                    sizeof(ListedFile) * listed_count);
    }
    // Entries and identities go back together, since entry_still_listed looks up one by the name
    // in the other. directory.search_pattern is not put back; reread_directory sets it anew.
    ~SavedList() {
        std::memcpy(file_table.entries, directory.saved_entries, sizeof(FileEntry) * count);
        std::memcpy(directory.listed_files, directory.saved_listed_files,
                    sizeof(ListedFile) * listed_count);
        file_table.count = count;
        file_table.pointer = pointer;
        file_table.tag_total = tag_total;
        directory.listed_count = listed_count;
        directory.listed_drive = listed_drive;
    }
    // A copy would write the saved list back a second time when it was dropped.
    SavedList(const SavedList&) = delete;
    SavedList& operator=(const SavedList&) = delete;
};

}  // namespace

uint32_t cluster_bytes(uint16_t clusters, const dos::FreeSpace& space) {
    // The product is taken in 64 bits because it can pass 32: 65535 clusters of 128 sectors of 512
    // bytes are 4294901760 and still fit, but with 256 sectors the result is capped at 4294967295.
    uint64_t bytes = uint64_t{clusters} * space.sectors_per_cluster * space.bytes_per_sector;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

void read_directory() {
    file_table.tag_total = 0;
    file_table.count = 0;
    file_table.pointer = 0;
    put_text("\nPlease WAIT. . . READING In DIRECTORY. . .");
    std::memset(file_table.entries, 0, sizeof file_table.entries);
    // Zero is not a tag mark, so after the clearing each tag is set to the blank that means
    // untagged.
    for (FileEntry& entry : file_table.entries)
        entry.tag = kUntagged;
    directory.listed_count = 0;
    const char* pattern = directory.search_pattern;
    // "B:\SUB\*.*" gives B; a bare "*.*" names no drive, so the logged one is taken.
    directory.listed_drive = pattern[0] != '\0' && pattern[1] == ':' ? dos::ascii_upper(pattern[0])
                                                                     : directory.current_dir[0];
    dos::SearchRecord& found = directory.search_record;
    // Every find call overwrites this one record, so whatever is kept from a match must be copied
    // before find_next.
    dos::set_search_record(&found);
    int result = dos::find_first(directory.search_pattern, kAllEntries);
    // A full table asks for no more: in a large directory each further
    // entry costs the layer a look at the host.
    while (result == 0) {
        if (listed(found)) {
            FileEntry& entry = file_table.entries[file_table.count];
            // Copies attributes, time, date, size and name in one go, starting at the record's
            // attribute byte. The tag lies just behind the copied bytes.
            std::memcpy(&entry, &found.attribute, kFoundBytes);
            entry.name[sizeof entry.name - 1] = '\0';
            entry.tag = kUntagged;
            ++file_table.count;
            // The identity is taken now, while this match is the current one. Sorting later moves
            // the table entries but not these records, so they are found by name and not by index.
            ListedFile& file = directory.listed_files[directory.listed_count++];
            std::memcpy(file.name, entry.name, sizeof file.name);
            file.identity = dos::found_identity();
            if (file_table.count == kMaxEntries) break;
        }
        result = dos::find_next();
    }
    put_text("Sorting Files. . .");
    sort_entries();
    put_text("\n");
}

namespace {

// Returns nullptr for a name that was not in the directory when it was read.
ListedFile* listed_file(const char* name) {
    for (int i = 0; i < directory.listed_count; ++i) {
        if (std::strcmp(directory.listed_files[i].name, name) == 0)
            return &directory.listed_files[i];
    }
    return nullptr;
}

}  // namespace

bool entry_still_listed(const FileEntry& entry) {
    const ListedFile* file = listed_file(entry.name);
    if (file == nullptr) return false;
    // The longest path fits: 66 characters, a backslash, 12 characters of name and the NUL make 80
    // of the 81 bytes.
    char path[kCurrentDirBytes + sizeof entry.name + 1];
    const size_t length = std::strlen(directory.current_dir);
    // A root such as "A:\" already ends in a backslash, while "A:\DIR" needs one before the name.
    const bool root = length > 0 && directory.current_dir[length - 1] == '\\';
    format_to(path, sizeof path, "%s%s%s", directory.current_dir, root ? "" : "\\", entry.name);
    dos::FileIdentity now;
    return dos::file_identity(path, &now) && now == file->identity;
}

void listed_file_renamed(const char* old_name, const char* new_name) {
    if (ListedFile* file = listed_file(old_name)) {
        // Clearing first and copying at most 12 characters keeps the name NUL-ended. The identity
        // is left alone, and so is the name in file_table, which this function does not change.
        std::memset(file->name, 0, sizeof file->name);
        std::strncpy(file->name, new_name, sizeof file->name - 1);
    }
}

void reread_directory() {
    // The pattern carries no path, so the search runs in the current directory. It also replaces
    // whatever a "Directory Of" listing left there.
    std::memcpy(directory.search_pattern, directory.file_spec, sizeof directory.file_spec);
    read_directory();
    show_list_header();
    file_table.pointer = 0;
}

void take_current_directory() {
    char* dir = directory.current_dir;
    // DOS counts drives from 0 here, so disk 2 becomes "C:\".
    dir[0] = static_cast<char>('A' + dos::current_disk());
    dir[1] = ':';
    dir[2] = '\\';
    dir[3] = '\0';
    char path[80] = {};
    // When DOS gives no directory, the path is taken as empty and the root remains.
    if (dos::get_current_directory(0, path) < 0) path[0] = '\0';
    // The backslash after the drive is already in place, so a leading one is skipped: "dos\sub" on
    // disk 0 becomes "A:\DOS\SUB".
    const char* from = path[0] == '\\' ? path + 1 : path;
    size_t length = 3;
    for (; *from != '\0' && length + 1 < sizeof directory.current_dir; ++from) {
        dir[length++] = dos::ascii_upper(*from);
    }
    dir[length] = '\0';
}

void log_current_directory() {
    // This must come first, because the read takes its drive letter from current_dir and the
    // header prints it.
    take_current_directory();
    reread_directory();
}

void diskette_changed() {
    show_alert("You Have Changed Diskettes.. Re-Reading Directory..");
    log_current_directory();
}

void show_list_header() {
    // This call counts drives from 1, so "C:\" asks for drive 3.
    dos::FreeSpace space = dos::get_free_space(directory.current_dir[0] - 'A' + 1);
    directory.disk_size = 0;
    directory.free_space = 0;
    // DOS answers FFFFh for a drive it cannot report on; both sizes then stay 0.
    if (space.sectors_per_cluster != 0xFFFF) {
        directory.disk_size = cluster_bytes(space.total_clusters, space);
        directory.free_space = cluster_bytes(space.free_clusters, space);
    }
    put_format("\nCurrent Dir: %s\nDisk Size: %10lu   Free Space: %10lu   Number Of Files: %d\n\n",
               directory.current_dir, static_cast<unsigned long>(directory.disk_size),
               static_cast<unsigned long>(directory.free_space), file_table.count);
    put_text("          File          File     File  File    File  Mode\n");
    put_text("#         Name          Date     Time   Att    Size  Tag\n");
}

void format_entry_line(char* out, int size, const FileEntry& entry, int index) {
    // The date 2C85h unpacks to year 22, month 4, day 5 and shows as "Apr  5,2002". A month of 0
    // or above 12 shows "N/A" with day and year 0.
    int month = (entry.date >> 5) & 0x0F;
    const char* month_name = "N/A";
    int day = 0;
    int year = 0;
    if (month >= 1 && month <= 12) {
        month_name = kMonths[month - 1];
        day = entry.date & 0x1F;
        year = (entry.date >> 9) + 1980;
    }
    int hour = entry.time >> 11;
    int minute = (entry.time >> 5) & 0x3F;
    char suffix = 'a';
    if (hour > 12) {
        hour -= 12;
        suffix = 'p';
    }
    char attributes[4];
    attribute_text(entry.attributes, attributes);
    // The minute is printed as two single digits so that 7 comes out as 07. Until a directory has
    // been read listed_drive is NUL, and the logged drive's letter stands in.
    format_to(out, static_cast<size_t>(size),
              "%-4d %c:%-12s %-3s %2d,%4d %2d:%1d%1d%c [%3s] (%6lu) %c %c: ", index + 1,
              directory.listed_drive != '\0' ? directory.listed_drive : directory.current_dir[0],
              entry.name, month_name, day, year, hour, minute / 10, minute % 10, suffix, attributes,
              static_cast<unsigned long>(entry.size), settings.mode, tag_column(entry.tag));
}

void show_entry_line() {
    // entry_at_pointer needs an entry, so an empty list must leave here.
    if (file_table.count == 0) {
        put_text("\nNo Files.");
        return;
    }
    char line[160];
    format_entry_line(line, sizeof line, entry_at_pointer(), file_table.pointer);
    put_text("\n");
    put_text(line);
}

void step_forward() {
    // In a list of 4 the pointer goes from 3 back to 0.
    file_table.pointer = file_table.pointer >= file_table.count - 1 ? 0 : file_table.pointer + 1;
}

void step_back() {
    // From 0 the pointer goes to the last entry. With no entries that would be -1, hence the rule
    // that the list must not be empty.
    file_table.pointer = file_table.pointer <= 0 ? file_table.count - 1 : file_table.pointer - 1;
}

uint8_t list_name(NameListing& listing, const char* name) {
    // The line feed comes before the first name of a line, not after the last, so a name that
    // follows a page pause starts its own line.
    if (listing.printed % kNamesPerLine == 0) put_text("\n");
    put_format("%-13s", name);
    ++listing.printed;
    // printed has already been raised, so the pause comes after names 138, 276 and so on, and not
    // before the first.
    if (listing.printed % kNamesPerPage != 0) return 0;
    put_text("\nPress Any Key To Continue List.");
    uint8_t key = read_key();
    if (!(key == kEscape && listing.escape_ends_at_pause)) put_text("\n");
    return key;
}

void list_directory_names(char* path) {
    put_text("\nPress ESC Anytime To Abort List. .\n\n");
    put_format("Directory Of %s\n", path);
    size_t length = std::strlen(path);
    // The caller's buffer itself is changed: "B:\SUB" becomes "B:\SUB\", while the heading above
    // shows the path as it was given.
    if (length == 0 || path[length - 1] != '\\') {
        path[length++] = '\\';
        path[length] = '\0';
    }
    size_t pattern = append(directory.search_pattern, sizeof directory.search_pattern, 0, path);
    append(directory.search_pattern, sizeof directory.search_pattern, pattern, "*.*");

    // This must stand before the read, which overwrites the table. It lasts to the end of the
    // function because the loop prints from the other directory's entries.
    SavedList saved;
    read_directory();
    NameListing listing;
    for (int i = 0; i < file_table.count; ++i) {
        if (poll_key() == kEscape) break;
        list_name(listing, file_table.entries[i].name);
    }
}

}  // namespace filecaddy
