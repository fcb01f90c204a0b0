// tree_walk.h -- the depth-first walk of a directory tree that the hunt
// command and the removal of a directory share, and that removal.
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace filecaddy {

// A walk path holds the drive and at most 64 characters after it.  A
// directory is gone into only while its search pattern (the path, "\*.*")
// fits; an entry is removed only while its own path fits.
constexpr size_t kMaxWalkPath = 2 + 64;
constexpr size_t kMaxWalkDirectory = kMaxWalkPath - 4;
// The root and every directory a path of that length can hold below it,
// each level with a walk handle of its own.
constexpr int kMaxWalkLevels = 1 + (kMaxWalkDirectory - 2) / 2;
// Every level below the root adds at least two characters ("\X"), so each
// directory the length check lets through has a level of its own, and no
// deeper one can be reached.  The DOS layer keeps 40 walk handles at once:
// the walk's levels never run out of them.
static_assert(2 + 2 * (kMaxWalkLevels - 1) <= kMaxWalkDirectory &&
              2 + 2 * kMaxWalkLevels > kMaxWalkDirectory && kMaxWalkLevels < 40);
// A directory path, a backslash and a name of 12 characters, and the NUL.
constexpr size_t kWalkPathBytes = kMaxWalkDirectory + 1 + 12 + 1;

struct WalkLevel {
    dos::DirectoryIdentity identity;
};

struct WalkState {
    WalkLevel levels[kMaxWalkLevels];
    char path[kWalkPathBytes];
    // Set when the user ends a hunt; stays set until the hunt clears it.
    bool stopped;
    // Set when a search walk has reported a file.
    bool found;
    // How many entries a walk has named as staying (passed over, or not
    // removable); counts on from walk to walk.
    int named;
};
extern WalkState walk_state;

// Walks the tree below `path` (a drive and directory, "B:" for a root),
// directory by directory in the order a search gives the entries, each
// directory held open by the layer while the walk is in it.
// `delete_entries`: every file and directory below is removed (post-order),
// and so is every entry no search shows (a FIFO, a dangling link); what
// cannot be removed (an immutable file, a mount point) is named on the
// screen, and nothing else is printed.  `search`: each directory is
// announced and every file whose name matches directory.search_pattern is
// reported with the question whether to go on; any answer but Y sets
// walk_state.stopped and ends the whole walk.  The walk never goes through a
// link, into a pseudo file system of the host, or into a directory it is
// already inside, and it passes over (and says so) a path too long for DOS.
// It makes no directory search, so the program's own search record stays
// current.
void walk_tree(const char* path, bool delete_entries, bool search);

// Removes the directory of list entry `index`, with everything in it after
// the user agrees.  1 when the directory is gone, 0 when it is still there.
int remove_directory(int index);

}  // namespace filecaddy
