// tree_removal.cpp -- what a tree walk that removes needs beyond the DOS
// calls: the entries no search shows (FIFOs, sockets, device nodes, dangling
// links), which a directory must lose before it can go.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace detail::fs {
namespace {

// A host name as a program may show it: every byte that is no printable
// ASCII character becomes '?'.
std::string shown_name(const char* name) {
    std::string shown(name);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return shown;
}

// Removes every unlisted entry of the open directory `fd`.  0, or the
// negative result of a critical error.
int remove_unlisted_in(int fd, int drive, const std::string& host_dir,
                       void (*cannot_remove)(const char* name)) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return host_failure(errno, drive, false, kPathNotFound);
    }
    bool removed = false;
    int result = 0;
    for (;;) {
        errno = 0;
        dirent* d = readdir(dir);
        if (d == nullptr) {
            if (errno != 0) result = host_failure(errno, drive, false, kPathNotFound);
            break;
        }
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        EntryKind kind;
        bool link;
        if (listed_kind(dirfd(dir), name, d->d_type, kind, link)) continue;
        // Whatever it is, unlink removes the entry itself: a link goes, what
        // it points to stays.
        while (unlinkat(dirfd(dir), name, 0) != 0) {
            if (errno == ENOENT) break;
            if (errno == EROFS || errno == EIO) {
                if (int failed = host_failure(errno, drive, true, kFileNotFound); failed < 0) {
                    closedir(dir);
                    return failed;
                }
                continue;
            }
            if (cannot_remove != nullptr) cannot_remove(shown_name(name).c_str());
            break;
        }
        removed = true;
    }
    closedir(dir);
    if (removed) {
        forget_listing(host_dir);
        forget_used(drive);
    }
    return result;
}

}  // namespace
}  // namespace detail::fs

int remove_unlisted(const char* path, void (*cannot_remove)(const char* name)) {
    namespace fs = detail::fs;
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kDirectory, true, resolved); result < 0) {
        return result;
    }
    // A link to a directory is no tree of its own: it goes as a link.
    if (resolved.link) return 0;
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    if (!fs::directory_in_drive(resolved)) return detail::fail(kAccessDenied);
    const char* host = resolved.host.empty() ? "/" : resolved.host.c_str();
    int fd = -1;
    if (int result = fs::until_done(
            [&] {
                fd = ::open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                return fd >= 0;
            },
            resolved.drive, false, kPathNotFound);
        result < 0) {
        return result;
    }
    return fs::remove_unlisted_in(fd, resolved.drive, resolved.host, cannot_remove);
}

}  // namespace dos
