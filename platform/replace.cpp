// replace.cpp -- replacing the whole text of an existing file: the new text
// goes into a file made new beside the real host file and is then renamed
// over it, with the old file's mode, owner and DOS attributes given to it
// first.  A program that stops half-way leaves the old file as it was; the
// new file is marked unfinished, so that the layer deletes it when the
// program ends before the replacement is made (only SIGKILL leaves it under
// its temporary name).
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

// At most one replacement per file handle.
constexpr int kMaxReplacements = 20;

struct Replacement {
    int handle = -1;
    // The new file's identity: a handle closed and given out again is not
    // taken for the replacement it once was.
    dev_t device = 0;
    ino_t inode = 0;
    int drive = 0;
    std::string target;     // the real host file, links followed
    std::string temporary;  // the new file beside it
};

struct ReplaceTable {
    Replacement entries[kMaxReplacements];
};
ReplaceTable replacements;

std::string parent_of(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == 0 ? "/" : host.substr(0, slash);
}

Replacement* replacement_of(int handle) {
    int fd = descriptor_of(handle);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
    for (Replacement& entry : replacements.entries) {
        if (entry.handle == handle && entry.device == st.st_dev && entry.inode == st.st_ino) {
            return &entry;
        }
    }
    return nullptr;
}

Replacement* free_replacement() {
    for (Replacement& entry : replacements.entries) {
        if (entry.handle < 0 || replacement_of(entry.handle) != &entry) return &entry;
    }
    return nullptr;
}

// The real host file of `resolved` and its status: 0, or the negative
// result (recorded).
int real_target(const Resolved& resolved, std::string& real, struct stat& st) {
    if (!write_target(resolved, real)) return fail(kAccessDenied);
    if (int result = until_done([&] { return ::stat(real.c_str(), &st) == 0; }, resolved.drive,
                                true, kFileNotFound);
        result < 0) {
        return result;
    }
    if (!S_ISREG(st.st_mode)) return fail(kAccessDenied);
    std::string name = real.substr(real.rfind('/') + 1);
    if ((attributes_of(real, st, name) & kReadOnly) != 0) return fail(kAccessDenied);
    return 0;
}

// Makes the new file; its descriptor, or the negative result.
int make_new_file(int drive, const std::string& host) {
    for (;;) {
        int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno == EEXIST) return fail(kFileExists);
        if (int result = host_failure(errno, drive, true, kPathNotFound); result < 0) return result;
    }
}

}  // namespace
}  // namespace detail::fs

int begin_replace(const char* path, const char* temporary_name) {
    namespace fs = detail::fs;
    if (fs::device_component(path, nullptr)) return detail::fail(kAccessDenied);
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kExisting, true, resolved); result < 0) {
        return result;
    }
    if (resolved.parts.empty() || resolved.directory) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    std::string real;
    struct stat target;
    if (int result = fs::real_target(resolved, real, target); result < 0) return result;

    fs::DosName dos_name;
    std::string_view name(temporary_name);
    if (name.find_first_of("\\/:") != std::string_view::npos ||
        !fs::component_to_dos(name, dos_name, false)) {
        return detail::fail(kPathNotFound);
    }
    const std::string directory = fs::parent_of(real);
    int error_number = 0;
    std::shared_ptr<const fs::Listing> listing = fs::list_directory(directory, error_number);
    if (!listing) return detail::fail(kAccessDenied);
    if (fs::find_dos_name(*listing, dos_name) != nullptr) return detail::fail(kFileExists);
    fs::Replacement* entry = fs::free_replacement();
    if (entry == nullptr) return detail::fail(kTooManyOpenFiles);

    const std::string temporary = directory + "/" + fs::host_name_of(dos_name);
    int fd = fs::make_new_file(resolved.drive, temporary);
    if (fd < 0) return fd;
    fs::forget_listing(directory);
    fs::forget_used(resolved.drive);
    struct stat made;
    bool owned = fstat(fd, &made) == 0 &&
                 ((made.st_uid == target.st_uid && made.st_gid == target.st_gid) ||
                  fchown(fd, target.st_uid, target.st_gid) == 0) &&
                 fchmod(fd, target.st_mode & 07777) == 0;
    if (!owned) {
        // The new text could not be the old file's: nothing is replaced.
        ::close(fd);
        ::unlink(temporary.c_str());
        return detail::fail(kAccessDenied);
    }
    fs::carry_attributes(real, fd);
    int handle = fs::adopt_descriptor(fd, resolved.drive, temporary);
    if (handle < 0) {
        ::unlink(temporary.c_str());
        return handle;
    }
    *entry = fs::Replacement{handle, made.st_dev, made.st_ino, resolved.drive, real, temporary};
    mark_unfinished(handle);
    // The new text goes to the disk before it takes the old one's place:
    // it is handed to the disk a few megabytes at a time as it is written
    // out, so that the sync before the rename has little left to wait for.
    fs::write_back_early(fs::slot_of_handle(handle));
    return handle;
}

int commit_replace(int handle) {
    namespace fs = detail::fs;
    fs::Replacement* entry = fs::replacement_of(handle);
    if (entry == nullptr) return detail::fail(kInvalidHandle);
    if (int result = fs::settle_writes_of(fs::slot_of_handle(handle)); result < 0) return result;
    int fd = fs::descriptor_of(handle);
    // Synced on every file system, not only where the host orders a rename
    // over a file after the new file's data (ext4, btrfs): elsewhere (XFS,
    // NFS) a crash could otherwise leave the old name on a file whose
    // blocks were never written.  Handed over early, the sync costs a copy
    // of 256 MiB on ext4 a few milliseconds.
    if (int result =
            fs::until_done([&] { return ::fsync(fd) == 0; }, entry->drive, true, kAccessDenied);
        result < 0) {
        return result;
    }
    if (int result = fs::until_done(
            [&] { return ::rename(entry->temporary.c_str(), entry->target.c_str()) == 0; },
            entry->drive, true, kFileNotFound);
        result < 0) {
        return result;
    }
    fs::forget_listing(fs::parent_of(entry->target));
    fs::forget_used(entry->drive);
    *entry = fs::Replacement{};
    close(handle);
    return 0;
}

int abandon_replace(int handle) {
    namespace fs = detail::fs;
    fs::Replacement* entry = fs::replacement_of(handle);
    if (entry == nullptr) return detail::fail(kInvalidHandle);
    close(handle);
    ::unlink(entry->temporary.c_str());
    fs::forget_listing(fs::parent_of(entry->temporary));
    fs::forget_used(entry->drive);
    *entry = fs::Replacement{};
    return 0;
}

}  // namespace dos
