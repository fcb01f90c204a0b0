// directories.cpp -- make, remove and change directory (39h-3Bh) and the
// current directory of a drive (47h).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace {

namespace fs = detail::fs;

// Whether `parts` is the current directory of some drive on the same host
// directory tree.
bool current_of_any_drive(const fs::Resolved& resolved) {
    // Host identity, not spelling, decides: two drives may reach one directory by different paths.
    // With D on /x and E on /x/work, D:\WORK matches E while E stands at its root, since device
    // and inode numbers agree.
    struct stat target;
    if (stat(resolved.host.c_str(), &target) != 0) return false;
    for (int d = 0; d < fs::kDriveCount; ++d) {
        fs::Drive* drive = fs::mapped_drive(d);
        if (drive == nullptr) continue;
        struct stat st;
        if (stat(fs::host_join(*drive, drive->current).c_str(), &st) == 0 &&
            st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
            return true;
        }
    }
    return false;
}

}  // namespace

// An existing name of any kind gives access denied, and the checks come before mkdir so that a
// refusal leaves the host untouched.
int make_directory(const char* path) {
    if (fs::device_component(path, nullptr)) return detail::fail(kAccessDenied);
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kCreate, true, resolved); result < 0) {
        return result;
    }
    if (resolved.exists) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    if (!fs::entry_place_in_drive(resolved)) return detail::fail(kAccessDenied);
    if (int result = fs::until_done([&] { return mkdir(resolved.host.c_str(), 0777) == 0; },
                                    resolved.drive, true, kPathNotFound);
        result < 0) {
        return result;
    }
    // Noted after mkdir has succeeded, so a failed call records no entry that the host lacks.
    fs::note_added(resolved.parent, resolved.parts.back(), resolved.dos_name,
                   fs::EntryKind::kDirectory, false);
    return 0;
}

// The order of the checks picks the error: a drive's root that is also a current directory gives
// kCurrentDirectory, not access denied.
int remove_directory(const char* path) {
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kDirectory, true, resolved); result < 0) {
        return result;
    }
    // A link is exempt because unlink leaves its target, and so the current directory, in place.
    if (!resolved.link && current_of_any_drive(resolved)) {
        return detail::fail(kCurrentDirectory);
    }
    // A drive's root has no parts; past this line parts.back() has an element to return.
    if (resolved.parts.empty()) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    if (!fs::entry_place_in_drive(resolved)) return detail::fail(kAccessDenied);
    // A link to a directory goes as a link; what it points to stays.
    auto remove = [&] {
        const char* host = resolved.host.c_str();
        return (resolved.link ? unlink(host) : rmdir(host)) == 0;
    };
    if (int result = fs::until_done(remove, resolved.drive, true, kPathNotFound); result < 0) {
        return result;
    }
    fs::note_removed(resolved.parent, resolved.parts.back());
    return 0;
}

// Changes the directory of the drive the path names and leaves current_drive alone, so a path on D
// does not switch away from C.
int change_directory(const char* path) {
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kDirectory, false, resolved); result < 0) {
        return result;
    }
    fs::Drive& drive = *fs::mapped_drive(resolved.drive);
    std::string dos_path;
    // Tested before the assignment below, so a refused path leaves the drive where it was.
    if (!fs::dos_path_of(drive, resolved.parts, false, dos_path) ||
        dos_path.size() + 1 > fs::kMaxPathLength) {
        return detail::fail(kPathNotFound);
    }
    drive.current = resolved.parts;
    return 0;
}

// Drive 0 is the current one and 1 is A, so 4 becomes index 3, D. The buffer needs 65 bytes: up to
// 64 characters and the zero. On an invalid drive it holds an empty string.
int get_current_directory(int drive, char* out) {
    out[0] = 0;
    int index = drive == 0 ? fs::state().current_drive : drive - 1;
    fs::Drive* mapped = fs::mapped_drive(index);
    if (mapped == nullptr) return detail::fail(kInvalidDrive);
    std::string dos_path;
    fs::dos_path_of(*mapped, mapped->current, true, dos_path);
    // A path of up to 64 characters brings its own zero along; for a longer one the 65th byte
    // copied is a character, which the next line overwrites.
    std::memcpy(out, dos_path.c_str(), std::min<size_t>(dos_path.size(), 64) + 1);
    out[64] = 0;
    return 0;
}

}  // namespace dos
