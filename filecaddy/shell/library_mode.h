// library_mode.h -- library mode: its key loop (the = command), its
// commands and what they share.  Each command works on the one open library
// (`library`) through the library operations, asks its questions, prints its
// own dialogue and returns to the library-mode loop; a critical error may
// cut any of them off at a DOS call, and the loop then shows its message
// with the library as the command left it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filecaddy/library/library.h"
#include "filecaddy/library/operations.h"

namespace filecaddy {

// Library mode's own loop with its own keys; the = command runs it, with
// library_mode set around it.
void library_mode_shell();

// The library of library mode.
extern LibraryState library;

// Typed answers: a drive, directory or library name of up to 50 characters,
// a slot count of up to 3 (1 to 256).
constexpr int kTypedPathChars = 50;
constexpr int kSlotChars = 3;
constexpr int kMaxSlots = 256;

// Make, open and close (the ., O and C keys), and the directory write of Add.
void make_library();
void open_library();
// The file on `handle` (lib_path) becomes the open library when its
// directory can be read; the stats line and any bad members are shown.
// Otherwise the file is closed and no library is open.
void read_library_directory(int handle, bool read_only);
void close_library();
void write_library_directory();

// The shell's own commands.
void show_library_stats();
void list_bad_members();
void step_member(int step);  // +1 forward, -1 back
void show_member_line();

// The commands that change members, and Reorganize.
void add_members();
void extract_members();
void delete_members();
void undelete_member();
void reorganize_library();

// A library opened for reading only refuses every change: true (after
// telling the user) when the open library is such a one.
bool refuse_read_only();

// The size of a slot's member in bytes.
inline uint32_t member_bytes(const LibraryEntry& entry) {
    return record_offset(entry.length);
}

// Adds to or takes from tag_total in unsigned arithmetic, as the list does.
void add_to_tag_total(uint32_t bytes);
void take_from_tag_total(uint32_t bytes);

// A typed directory or file name made into a path: taken as it is when it
// names a drive ("X:..."), otherwise below the logged directory.  `out` has
// kLibraryPathBytes; false when the result would not fit.
bool typed_path(const char* typed, char* out);
// Appends a backslash unless the text ends in one; false when it does not fit.
bool end_with_backslash(char* path, size_t size);
// The number at the start of a typed answer: blanks, tabs and '+' skipped,
// '-' makes it negative, digits up to the first other character; 0 when
// there are none.
int typed_number(const char* text);
// Whether DOS takes `path` as a directory to change to; the current
// directory of its drive is left as it was.
bool is_directory_path(const char* path);
// Whether a directory search finds anything of that name (any attributes).
bool path_exists(const char* path);

// The library has been closed (or never got open): no library is open.
void mark_library_closed();
// The library on lib_path has been opened: the list leaves its file out.
void mark_library_open();

}  // namespace filecaddy
