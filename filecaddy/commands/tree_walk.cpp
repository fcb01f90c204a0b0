// tree_walk.cpp -- the depth-first walk of a directory tree (for the hunt and
// for removing a directory) and the removal of a directory with its contents.
//
// Linux trees hold what DOS trees never did: links, the kernel's own file
// systems, bind mounts that show a directory again below itself, paths
// longer than DOS can name, entries no search shows (FIFOs, sockets,
// dangling links) and entries the host will not let go (an immutable file,
// a mount point).  The walk goes into none of the first three and never
// cuts a long path into another directory's name; a removal takes the
// unlisted entries too, and names on the screen whatever stays.
#include "filecaddy/commands/tree_walk.h"

#include <cstring>

#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"

namespace filecaddy {

WalkState walk_state;

namespace {

// A walk handle of the layer, closed however the walk ends (a critical
// error unwinds it).
struct OpenWalk {
    int handle = -1;
    explicit OpenWalk(int opened) : handle(opened) {}
    ~OpenWalk() { close(); }
    OpenWalk(const OpenWalk&) = delete;
    OpenWalk& operator=(const OpenWalk&) = delete;
    void close() {
        if (handle >= 0) dos::close_walk(handle);
        handle = -1;
    }
};

void say_passed_over(const char* path) {
    put_format("\nPath Too Long For DOS, Passed Over --> %s", path);
    ++walk_state.named;
}

void say_cannot_remove(const char* path) {
    put_format("\nCannot Remove --> %s", path);
    ++walk_state.named;
}

// An entry no search shows that stays in the directory at walk_state.path.
void say_unlisted_stays(const char* name) {
    put_format("\nCannot Remove --> %s\\", walk_state.path);
    put_text(name);
    ++walk_state.named;
}

// Whether a removal failed in a way to tell: the entry is still there.
bool stayed(int result) {
    return result != 0 && result != -dos::kFileNotFound;
}

// Removes the directory `name` of walk handle `handle` (at `path`) after its
// walk; names it when it stays though nothing in it was named (a mount
// point, a directory the host keeps).  `named_before`: walk_state.named
// before its walk.
void remove_walked_directory(int handle, const char* name, const char* path, int named_before) {
    if (stayed(dos::remove_walk_entry(handle, name)) && walk_state.named == named_before) {
        say_cannot_remove(path);
    }
}

// Whether a directory of that identity is one of those the walk is inside
// (levels 0 to `level` - 1): a bind mount showing an ancestor again.
bool inside_already(int level, const dos::DirectoryIdentity& identity) {
    for (int i = 0; i < level; ++i) {
        const dos::DirectoryIdentity& outer = walk_state.levels[i].identity;
        if (outer.device == identity.device && outer.inode == identity.inode) return true;
    }
    return false;
}

// Asks about a file the hunt found; false when the walk is to end.
bool report_found(const char* path) {
    walk_state.found = true;
    put_format("\n\nFound %s . Continue Search (Y/N)?%c ", path, kBell);
    if (ask_yes_no() == 'Y') return true;
    walk_state.stopped = true;
    return false;
}

void walk_level(int level, int handle, bool delete_entries, bool search);

// One entry of the directory at walk_state.path, open as walk handle
// `handle`; false when the walk is to end.
bool visit(int level, int handle, const dos::WalkEntry& found, bool delete_entries, bool search) {
    char* path = walk_state.path;
    const size_t length = std::strlen(path);
    const size_t name_length = std::strlen(found.name);
    path[length] = '\\';
    std::memcpy(path + length + 1, found.name, name_length + 1);
    struct RestorePath {
        char* at;
        ~RestorePath() { *at = '\0'; }
    } restore{path + length};
    const size_t entry_length = length + 1 + name_length;

    if (!found.directory) {
        if (search && match_wildcard(found.name, directory.search_pattern)) {
            return report_found(path);
        }
        if (delete_entries) {
            // A file goes whatever its attributes; a link goes as the link.
            if (entry_length > kMaxWalkPath) {
                say_passed_over(path);
            } else if (stayed(dos::remove_walk_entry(handle, found.name))) {
                say_cannot_remove(path);
            }
        }
        return true;
    }

    if (entry_length > kMaxWalkDirectory) {
        // Too long to look into; removed only when there is nothing in it.
        if (!delete_entries || entry_length > kMaxWalkPath ||
            dos::remove_walk_entry(handle, found.name) != 0) {
            say_passed_over(path);
        }
        return true;
    }
    const int named_before = walk_state.named;
    dos::WalkTarget target = dos::WalkTarget::kNotDirectory;
    dos::DirectoryIdentity identity{};
    OpenWalk inner(dos::open_walk_entry(handle, found.name, &target, &identity));
    if (target != dos::WalkTarget::kEnter || inside_already(level + 1, identity)) {
        // Never gone into: a link goes as the link (what it points to stays,
        // and a hunt does not follow it); a pseudo file system or a bind
        // mount of the tree stays, named.
        inner.close();
        if (delete_entries) remove_walked_directory(handle, found.name, path, named_before);
        return true;
    }
    walk_state.levels[level + 1].identity = identity;
    if (search) put_format("\nSearching --> %s", path);
    walk_level(level + 1, inner.handle, delete_entries, search);
    inner.close();
    if (walk_state.stopped) return false;
    if (delete_entries) remove_walked_directory(handle, found.name, path, named_before);
    return true;
}

// Walks the directory at walk_state.path, open as walk handle `handle`,
// whose identity levels[level] already holds (and which a search walk has
// announced).
void walk_level(int level, int handle, bool delete_entries, bool search) {
    dos::WalkEntry entry;
    while (dos::next_walk_entry(handle, &entry) == 0) {
        if (!visit(level, handle, entry, delete_entries, search)) return;
    }
    // What no search shows goes too: a directory holding it could not.
    if (delete_entries) dos::remove_unlisted(handle, say_unlisted_stays);
}

}  // namespace

void walk_tree(const char* path, bool delete_entries, bool search) {
    const size_t length = std::strlen(path);
    if (length > kMaxWalkDirectory) {
        say_passed_over(path);
        return;
    }
    std::memcpy(walk_state.path, path, length + 1);
    // A root is walked as "B:", so that its entries read "B:\NAME".
    if (length == 3 && path[1] == ':' && path[2] == '\\') walk_state.path[2] = '\0';
    if (search) put_format("\nSearching --> %s", walk_state.path);
    // "B:" names the drive's current directory; the walk means its root.
    char root[4] = {walk_state.path[0], ':', '\\', '\0'};
    const char* asked = walk_state.path[2] == '\0' ? root : walk_state.path;
    dos::WalkTarget target = dos::WalkTarget::kNotDirectory;
    dos::DirectoryIdentity identity{};
    OpenWalk top(dos::open_walk(asked, delete_entries, &target, &identity));
    if (target != dos::WalkTarget::kEnter) return;
    walk_state.levels[0].identity = identity;
    walk_level(0, top.handle, delete_entries, search);
}

int remove_directory(int index) {
    const FileEntry& entry = file_table.entries[index];
    char path[kFullPathBytes];
    entry_path(entry, path);
    put_format("\nRemoving --> %s", path);
    if (std::strlen(path) > kMaxWalkPath) {
        say_passed_over(path);
        return 0;
    }
    if (dos::remove_directory(path) == 0) return 1;
    put_format("\n%s Has Files In It. Do You Wish For Me To Delete Them (Y/N)? ", entry.name);
    if (ask_yes_no() != 'Y') return 0;
    const int named_before = walk_state.named;
    walk_tree(path, true, false);
    if (dos::remove_directory(path) == 0) return 1;
    if (walk_state.named == named_before) say_cannot_remove(path);
    return 0;
}

}  // namespace filecaddy
