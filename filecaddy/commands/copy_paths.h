// copy_paths.h -- full DOS paths: the path of a file of the list, and the
// full form of a typed path for the copy command's checks that a destination
// is not the source itself or the logged directory.
#pragma once

#include <cstddef>

#include "filecaddy/core/file_table.h"

namespace filecaddy {

// Room for a full path: drive, colon, backslash and 64 characters, with a
// name of up to 12 characters and a backslash added, and the NUL.
constexpr size_t kFullPathBytes = 96;

// Writes the full form of `typed` into `out` (kFullPathBytes): the drive
// letter, a colon and the path from the root, upper case, with '\' as the
// separator, "." and ".." resolved and no trailing backslash except for a
// root ("B:\").  A path without a drive is on the current drive, one that
// does not start at the root is taken from that drive's current directory.
// Returns false when there is no such form (an invalid drive, ".." above the
// root, a path too long).
bool full_dos_path(const char* typed, char* out);

// The full path of a file of the list (kFullPathBytes): current_dir, a
// backslash unless it already ends in one, and the entry's name.
void entry_path(const FileEntry& entry, char* out);

}  // namespace filecaddy
