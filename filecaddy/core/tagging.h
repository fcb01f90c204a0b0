// tagging.h -- tag marks, SINGLE-FILE and MULTI-FILE mode, wildcards and the
// sort order of the list.  The commands that change them (T, U, +, -, A, M,
// backslash and /) are in commands/.
#pragma once

#include "filecaddy/core/file_table.h"

namespace filecaddy {

struct Settings {
    char mode = 'S';      // 'S' SINGLE-FILE, 'M' MULTI-FILE
    char sort_key = 'N';  // 'N' name, 'E' extension, 'D' date, 'S' size
    bool sort_descending = false;
};
extern Settings settings;

// Sets the mark of the entry at the pointer: 'T', ' ', or the keys '+'
// (as 'T') and '-' (as ' ').  Directories, processed entries (except for
// 'T') and entries that already have the mark are left alone.  Returns 1
// when the mark changed (and prints the running total), 0 otherwise.
int tag_entry(char mark, bool show_line);
// Gives an entry a mark and keeps tag_total the sum of the tagged sizes.
void set_mark(FileEntry& entry, char mark);
// Asks "<verb> Tagged Or Untagged Files (T/U)? " ("Members" while a
// library is open).  Returns 'T', ' ' or 0 (any other key).
char ask_tagged_or_untagged(const char* verb);
// After a command has acted on `entry`: a tagged entry becomes processed.
void mark_processed(FileEntry& entry);

// Rewrites a typed name or wildcard in place into the pattern form: drive
// dropped, '*' made into a run of '?' ("*.*" becomes "????????.???").
// `text` has room for 13 bytes.
void expand_wildcard(char* text);
// 1 when `name` matches `pattern` (in the form expand_wildcard makes).
int match_wildcard(const char* name, const char* pattern);

// The order of the list under the sort settings: negative, 0 or positive.
int compare_entries(const FileEntry& a, const FileEntry& b);
// Sorts entries 0 to count-1 of the table with compare_entries.
void sort_entries();

}  // namespace filecaddy
