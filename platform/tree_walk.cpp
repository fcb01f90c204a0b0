// tree_walk.cpp -- walks of directory trees through handles: each directory
// the walk is in stays open, and its entries are read, entered and removed
// relative to it (openat, unlinkat), never looked up again from the drive's
// root a component at a time.  A directory entered below another is opened
// without following a link, so a walk that starts inside the drive stays
// there; the top of a removal is opened by the kernel beneath the drive's
// host directory where it can (openat2 with RESOLVE_BENEATH), and otherwise
// checked as every write is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace detail::fs {
namespace {

// A walk keeps one handle per level it is in; DOS paths allow about 32.
constexpr int kMaxWalks = 40;

struct Walk {
    bool used = false;
    int fd = -1;
    int drive = 0;
    bool removing = false;
    bool changed = false;  // the walk removed something here
    std::string host;      // the directory's host path ("" for the host root)
    struct stat status {};
    std::shared_ptr<const Listing> listing;
    uint32_t next = 0;  // the next place in listing->by_dos
};

struct WalkTable {
    Walk walks[kMaxWalks];
};
WalkTable walk_table;

Walk* walk_of(int handle) {
    if (handle < 0 || handle >= kMaxWalks || !walk_table.walks[handle].used) return nullptr;
    return &walk_table.walks[handle];
}

void release(Walk& walk) {
    if (walk.fd >= 0) ::close(walk.fd);
    walk = Walk{};
}

// A free walk handle, or -4 (recorded).
int free_walk() {
    for (int i = 0; i < kMaxWalks; ++i) {
        if (!walk_table.walks[i].used) return i;
    }
    return fail(kTooManyOpenFiles);
}

bool dots(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

std::string host_child(const std::string& host, const char* name) {
    std::string child = host;
    child += '/';
    child += name;
    return child;
}

// Takes the directory open at `fd` (host path `host`) into a walk handle
// after a look at what it is.  The handle, or -1 with `target` set when the
// walk does not go in (`fd` then closed); -error after a host failure.
int adopt(int fd, int drive, std::string host, bool removing, const struct stat* parent,
          WalkTarget& target, DirectoryIdentity& identity) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        target = WalkTarget::kNotDirectory;
        return -1;
    }
    // A directory on the device of the one that holds it is on the same
    // file system, which the walk is in already.
    if ((parent == nullptr || parent->st_dev != st.st_dev) && pseudo_file_system_at(fd, st)) {
        ::close(fd);
        target = WalkTarget::kPseudoFileSystem;
        return -1;
    }
    const int handle = free_walk();
    if (handle < 0) {
        ::close(fd);
        target = WalkTarget::kNotDirectory;
        return handle;
    }
    int error_number = 0;
    std::shared_ptr<const Listing> listing = list_open_directory(fd, host, st, error_number);
    if (!listing) {
        ::close(fd);
        target = WalkTarget::kNotDirectory;
        return host_failure(error_number, drive, false, kPathNotFound);
    }
    Walk& walk = walk_table.walks[handle];
    walk.used = true;
    walk.fd = fd;
    walk.drive = drive;
    walk.removing = removing;
    walk.host = std::move(host);
    walk.status = st;
    walk.listing = std::move(listing);
    target = WalkTarget::kEnter;
    identity = DirectoryIdentity{st.st_dev, st.st_ino};
    return handle;
}

// Opens the top of a removal: beneath the drive's host directory by the
// kernel where it can, else by the host path once the directory is found to
// lie in the drive.  The descriptor, or -1 with errno set.
int open_inside_drive(const Resolved& resolved, bool& outside) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    outside = false;
    const Drive& drive = *mapped_drive(resolved.drive);
    const int root_fd =
        ::open(drive.root.empty() ? "/" : drive.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) return -1;
    std::string relative;
    for (const std::string& part : resolved.parts) {
        if (!relative.empty()) relative += '/';
        relative += part;
    }
    int fd = planned_open_beneath(root_fd, relative.empty() ? "." : relative.c_str(), kFlags);
    const int error_number = errno;
    ::close(root_fd);
    if (fd >= 0) return fd;
    // A link that is absolute or leads out of the drive, or a kernel that
    // cannot do it (or a system-call filter that forbids it, as services and
    // containers have, which answers EPERM): the path is resolved as for
    // every write.
    if (error_number != EXDEV && error_number != ELOOP && error_number != ENOSYS &&
        error_number != EPERM) {
        errno = error_number;
        return -1;
    }
    if (!directory_in_drive(resolved)) {
        outside = true;
        return -1;
    }
    return ::open(resolved.host.empty() ? "/" : resolved.host.c_str(), kFlags);
}

// Whether the directory `name` of the open directory `fd` is the current
// directory of a drive, which DOS never removes.
bool current_of_a_drive(int fd, const char* name) {
    struct stat target;
    if (fstatat(fd, name, &target, AT_SYMLINK_NOFOLLOW) != 0) return false;
    for (int d = 0; d < kDriveCount; ++d) {
        const Drive* drive = mapped_drive(d);
        if (drive == nullptr || drive->current.empty()) continue;
        struct stat st;
        if (stat(host_join(*drive, drive->current).c_str(), &st) == 0 &&
            st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
            return true;
        }
    }
    return false;
}

// The walk removed something in its directory: what the layer remembers of
// it is read again at its next use.
void note_change(Walk& walk) {
    if (walk.changed) return;
    walk.changed = true;
    forget_listing(walk.host);
    forget_used(walk.drive);
}

// unlinkat until it is done: 0, -2 when the entry has gone, -5 when the
// host keeps it, or the result of a critical error.
int unlink_entry(Walk& walk, const char* host_name, int flags) {
    for (;;) {
        if (unlinkat(walk.fd, host_name, flags) == 0) {
            note_change(walk);
            return 0;
        }
        switch (errno) {
            case ENOENT:
                return fail(kFileNotFound);
            case EROFS:
            case EIO:
                if (int result = host_failure(errno, walk.drive, true, kFileNotFound); result < 0) {
                    return result;
                }
                break;
            default:
                return fail(kAccessDenied);
        }
    }
}

// A host name as a program may show it: every byte that is no printable
// ASCII character becomes '?'.
std::string shown_name(const char* name) {
    std::string shown(name);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return shown;
}

}  // namespace

void reset_walks() {
    for (Walk& walk : walk_table.walks)
        release(walk);
}

}  // namespace detail::fs

int open_walk(const char* path, bool removing, WalkTarget* target, DirectoryIdentity* identity) {
    namespace fs = detail::fs;
    *target = WalkTarget::kNotDirectory;
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kDirectory, removing, resolved); result < 0) {
        return result;
    }
    if (resolved.link) {
        *target = WalkTarget::kLink;
        return -1;
    }
    if (removing) {
        if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    }
    int fd = -1;
    for (;;) {
        bool outside = false;
        fd = removing ? fs::open_inside_drive(resolved, outside)
                      : ::open(resolved.host.empty() ? "/" : resolved.host.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) break;
        if (outside) return detail::fail(kAccessDenied);
        if (errno == ELOOP || errno == ENOTDIR) {
            // Made a link or a file since it was resolved.
            *target = errno == ELOOP ? WalkTarget::kLink : WalkTarget::kNotDirectory;
            return -1;
        }
        if (int result = fs::host_failure(errno, resolved.drive, false, kPathNotFound);
            result < 0) {
            return result;
        }
    }
    return fs::adopt(fd, resolved.drive, resolved.host, removing, nullptr, *target, *identity);
}

int open_walk_entry(int parent, const char* name, WalkTarget* target, DirectoryIdentity* identity) {
    namespace fs = detail::fs;
    *target = WalkTarget::kNotDirectory;
    fs::Walk* walk = fs::walk_of(parent);
    if (walk == nullptr) return detail::fail(kInvalidHandle);
    const fs::NameEntry* entry = fs::find_dos_name(*walk->listing, name);
    if (entry == nullptr) return detail::fail(kPathNotFound);
    if (entry->kind != fs::EntryKind::kDirectory) return -1;
    if (entry->link) {
        *target = WalkTarget::kLink;
        return -1;
    }
    const char* host_name = walk->listing->host_name(*entry);
    int fd = -1;
    for (;;) {
        fd = openat(walk->fd, host_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) break;
        if (errno == ELOOP) {
            *target = WalkTarget::kLink;
            return -1;
        }
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        if (int result = fs::host_failure(errno, walk->drive, false, kPathNotFound); result < 0) {
            return result;
        }
    }
    return fs::adopt(fd, walk->drive, fs::host_child(walk->host, host_name), walk->removing,
                     &walk->status, *target, *identity);
}

int next_walk_entry(int handle, WalkEntry* entry) {
    namespace fs = detail::fs;
    fs::Walk* walk = fs::walk_of(handle);
    if (walk == nullptr) return detail::fail(kInvalidHandle);
    const fs::Listing& listing = *walk->listing;
    while (walk->next < listing.by_dos.size()) {
        const fs::NameEntry& found = listing.entries[listing.by_dos[walk->next++]];
        if (found.gone) continue;
        std::memcpy(entry->name, found.dos_name, sizeof entry->name);
        entry->directory = found.kind == fs::EntryKind::kDirectory;
        entry->link = found.link;
        return 0;
    }
    return detail::fail(kNoMoreFiles);
}

int remove_walk_entry(int handle, const char* name) {
    namespace fs = detail::fs;
    fs::Walk* walk = fs::walk_of(handle);
    if (walk == nullptr) return detail::fail(kInvalidHandle);
    if (!walk->removing) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(walk->drive); result < 0) return result;
    const fs::NameEntry* entry = fs::find_dos_name(*walk->listing, name);
    if (entry == nullptr) return detail::fail(kFileNotFound);
    const char* host_name = walk->listing->host_name(*entry);
    // unlinkat removes a link itself, never what it points to.
    int flags = 0;
    if (entry->kind == fs::EntryKind::kDirectory && !entry->link) {
        if (fs::current_of_a_drive(walk->fd, host_name)) return detail::fail(kCurrentDirectory);
        flags = AT_REMOVEDIR;
    }
    return fs::unlink_entry(*walk, host_name, flags);
}

int remove_unlisted(int handle, void (*cannot_remove)(const char* name)) {
    namespace fs = detail::fs;
    fs::Walk* walk = fs::walk_of(handle);
    if (walk == nullptr) return detail::fail(kInvalidHandle);
    if (!walk->removing) return detail::fail(kAccessDenied);
    // Nothing to do unless the listing passed over something.
    if (walk->listing->unlisted == 0) return 0;
    if (int result = fs::check_writable(walk->drive); result < 0) return result;
    if (lseek(walk->fd, 0, SEEK_SET) < 0) return 0;
    alignas(8) char block[32768];
    for (;;) {
        const ssize_t got = getdents64(walk->fd, block, sizeof block);
        if (got < 0) return fs::host_failure(errno, walk->drive, false, kPathNotFound);
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(block + at);
            at += d->d_reclen;
            fs::EntryKind kind;
            bool link;
            if (fs::dots(d->d_name) ||
                fs::listed_kind(walk->fd, d->d_name, d->d_type, kind, link)) {
                continue;
            }
            int result = fs::unlink_entry(*walk, d->d_name, 0);
            if (result == -kAccessDenied && cannot_remove != nullptr) {
                cannot_remove(fs::shown_name(d->d_name).c_str());
            } else if (result < 0 && result != -kFileNotFound) {
                return result;
            }
        }
    }
}

int close_walk(int handle) {
    namespace fs = detail::fs;
    fs::Walk* walk = fs::walk_of(handle);
    if (walk == nullptr) return detail::fail(kInvalidHandle);
    fs::release(*walk);
    return 0;
}

}  // namespace dos
