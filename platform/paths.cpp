// paths.cpp -- DOS paths (drive, current directory, aliases, . and ..)
// resolved to host paths, never above the drive's host directory.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos::detail {
namespace fs {
namespace {

bool separator(char c) {
    return c == '\\' || c == '/';
}

// One attempt: 0, a DOS error code, or a negative host errno (which may be
// a critical error: a missing drive).
int resolve_once(const char* path, Want want, Resolved& out) {
    std::string_view text(path);
    int drive = state().current_drive;
    if (text.size() >= 2 && text[1] == ':') {
        char letter = ascii_upper(text[0]);
        if (letter < 'A' || letter > 'Z') return kInvalidDrive;
        drive = letter - 'A';
        text.remove_prefix(2);
    }
    Drive* mapped = mapped_drive(drive);
    if (mapped == nullptr) return kInvalidDrive;
    if (text.size() > kMaxPathLength) return kPathNotFound;
    out = Resolved{};
    out.drive = drive;
    if (text.empty()) return want == Want::kDirectory ? kPathNotFound : kFileNotFound;
    bool absolute = separator(text.front());
    if (!absolute) out.parts = mapped->current;
    bool trailing = separator(text.back());
    if (trailing && want != Want::kDirectory && text.size() > 1) return kPathNotFound;

    std::vector<std::string_view> components;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && !separator(text[end]))
            ++end;
        if (end > i) components.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    out.exists = true;
    out.directory = true;
    for (size_t i = 0; i < components.size(); ++i) {
        std::string_view component = components[i];
        bool last = i + 1 == components.size();
        out.dos_name[0] = 0;
        out.link = false;
        if (component == ".") continue;
        if (component == "..") {
            if (out.parts.empty()) return kPathNotFound;
            out.parts.pop_back();
            continue;
        }
        int missing = last && want != Want::kDirectory ? kFileNotFound : kPathNotFound;
        DosName name;
        if (!component_to_dos(component, name, false)) {
            return last && want == Want::kCreate ? kPathNotFound : missing;
        }
        int error_number = 0;
        std::shared_ptr<const Listing> listing =
            list_directory(host_join(*mapped, out.parts), error_number);
        if (!listing) return -error_number;
        const NameEntry* entry = find_dos_name(*listing, name);
        if (entry == nullptr) {
            if (!last || want != Want::kCreate) return missing;
            out.parts.push_back(host_name_of(name));
            out.exists = false;
            out.directory = false;
        } else {
            if (!last && entry->kind != EntryKind::kDirectory) return kPathNotFound;
            out.parts.push_back(listing->host_name(*entry));
            out.directory = entry->kind == EntryKind::kDirectory;
            out.link = entry->link;
        }
        std::memcpy(out.dos_name, name, sizeof name);
    }
    out.host = host_join(*mapped, out.parts);
    out.parent = out.parts.empty() ? out.host : host_join(*mapped, out.parts, out.parts.size() - 1);
    if (want == Want::kDirectory && !out.directory) return kPathNotFound;
    // The entry may have gone since the listing was read, and a path made
    // of . and .. alone reads no listing: the drive must still be there.
    struct stat st;
    const std::string& check = out.exists ? out.host : out.parent;
    if (stat(check.c_str(), &st) != 0) return -errno;
    return 0;
}

}  // namespace

int resolve(const char* path, Want want, bool writing, Resolved& out) {
    // A call that names a path finds every byte written before it on the
    // host (the file's size, its contents for a program started next).
    if (int result = settle_writes(); result < 0) return result;
    for (;;) {
        int code = resolve_once(path, want, out);
        if (code == 0) return 0;
        if (code > 0) return fail(code);
        int not_found = want == Want::kExisting ? kFileNotFound : kPathNotFound;
        if (int result = host_failure(-code, out.drive, writing, not_found); result < 0) {
            return result;
        }
    }
}

namespace {

// The host path with every link followed, or "" when it cannot be had.
std::string real_path(const std::string& host) {
    char real[PATH_MAX];
    if (::realpath(host.empty() ? "/" : host.c_str(), real) == nullptr) return "";
    return real;
}

}  // namespace

// Every check of a write target compares its real path with the drive's,
// so that the drive's is kept rather than found link by link each time.  It
// is taken as it was while the drive's root and the kept path both lead to
// the directory it was then: a directory has one real path, so that a real
// path found below the kept one is then inside the drive.  Should the kept
// path have come to pass through a link since (a directory above it moved
// and a link put in its place), a path inside the drive is not found below
// it: the check then finds the drive's real path anew and tries again.
std::string real_root(Drive& drive, bool again) {
    const char* root = drive.root.empty() ? "/" : drive.root.c_str();
    struct stat here;
    if (::stat(root, &here) != 0) {
        drive.real_root_known = false;
        return "";
    }
    if (!again && drive.real_root_known && here.st_dev == drive.real_device &&
        here.st_ino == drive.real_inode) {
        struct stat kept;
        if (::stat(drive.real_root.c_str(), &kept) == 0 && kept.st_dev == here.st_dev &&
            kept.st_ino == here.st_ino) {
            return drive.real_root;
        }
    }
    drive.real_root_known = false;
    std::string real = real_path(drive.root);
    struct stat found;
    if (real.empty() || ::stat(real.c_str(), &found) != 0) return "";
    drive.real_root = real;
    drive.real_root_known = true;
    drive.real_device = found.st_dev;
    drive.real_inode = found.st_ino;
    return real;
}

namespace {

// Whether the real host path `real` is below the real root `root`, or is
// it (when `root_too`).
bool below(const std::string& root, const std::string& real, bool root_too) {
    if (root.empty()) return false;
    if (root == "/") return true;
    if (real == root) return root_too;
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
           real[root.size()] == '/';
}

// Whether the real host path `real` is the drive's root (when `root_too`)
// or lies below it.
bool inside_drive(Drive& drive, const std::string& real, bool root_too) {
    if (real.empty()) return false;
    return below(real_root(drive), real, root_too) || below(real_root(drive, true), real, root_too);
}

}  // namespace

bool write_target(const Resolved& resolved, std::string& real) {
    Drive* drive = mapped_drive(resolved.drive);
    if (drive == nullptr || resolved.parts.empty()) return false;
    if (resolved.exists) {
        real = real_path(resolved.host);
    } else {
        real = real_path(resolved.parent);
        if (!real.empty()) real += (real == "/" ? "" : "/") + resolved.parts.back();
    }
    return inside_drive(*drive, real, false);
}

bool directory_in_drive(const Resolved& resolved) {
    Drive* drive = mapped_drive(resolved.drive);
    return drive != nullptr && inside_drive(*drive, real_path(resolved.host), true);
}

bool entry_place_in_drive(const Resolved& resolved) {
    Drive* drive = mapped_drive(resolved.drive);
    return drive != nullptr && !resolved.parts.empty() &&
           inside_drive(*drive, real_path(resolved.parent), true);
}

bool dos_path_of(const Drive& drive, const std::vector<std::string>& parts, bool lenient,
                 std::string& out) {
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        int error_number = 0;
        std::shared_ptr<const Listing> listing =
            list_directory(host_join(drive, parts, i), error_number);
        const NameEntry* entry = listing ? find_host_name(*listing, parts[i]) : nullptr;
        if (entry == nullptr && !lenient) return false;
        if (i > 0) out += '\\';
        if (entry != nullptr) {
            out += entry->dos_name;
        } else {
            for (char c : parts[i])
                out += ascii_upper(c);
        }
    }
    return true;
}

}  // namespace fs

int host_path(const char* dos_path, std::string& out, bool for_create) {
    fs::Resolved resolved;
    int result = fs::resolve(dos_path, for_create ? fs::Want::kCreate : fs::Want::kExisting, false,
                             resolved);
    if (result < 0) return -result;
    out = resolved.host;
    return 0;
}

std::string current_host_directory() {
    fs::FileSystemState& fs = fs::state();
    fs::Drive* drive = fs::mapped_drive(fs.current_drive);
    if (drive == nullptr) return "/";
    return fs::host_join(*drive, drive->current);
}

}  // namespace dos::detail
