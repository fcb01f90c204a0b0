// attributes.cpp -- DOS attributes kept on host files (user.DOSATTRIB, with
// the host's permissions and dot names where a file has none), DOS times and
// sizes, and the link and identity questions (43h, is_link, same_file).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <time.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace detail::fs {
namespace {

// Turns host file metadata into what DOS reports about a file, and writes DOS attributes back.
// Reading joins the bits stored in an extended attribute with what the host itself shows: the
// owner's write permission, a leading dot and the file type. The public calls first resolve a DOS
// path. The two attribute calls then repeat the host operation until it succeeds or host_failure
// gives a negative DOS error. Identities come from statx, and same_file compares two of them.
constexpr const char* kAttributeName = "user.DOSATTRIB";
// The bits a file keeps itself; directory and label come from what it is.
constexpr uint8_t kStoredBits = kReadOnly | kHidden | kSystem | kArchive;

// The stored bits, or -1 when the entry has none (or the host keeps none).
int stored_attributes(const std::string& host) {
    char text[32];
    // A value longer than 31 bytes makes getxattr fail with ERANGE, so it counts as none stored.
    // The text has no terminator; `end` alone bounds it.
    ssize_t length = getxattr(host.c_str(), kAttributeName, text, sizeof text - 1);
    if (length <= 0) return -1;
    const char* begin = text;
    const char* end = text + length;
    while (end > begin && (end[-1] == 0 || end[-1] == '\n'))
        --end;
    // from_chars takes no 0x prefix: "0x21" would stop at the x and be refused below.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) begin += 2;
    unsigned value = 0;
    auto [stop, error] = std::from_chars(begin, end, value, 16);
    if (error != std::errc() || stop != end) return -1;
    return static_cast<int>(value & kStoredBits);
}

}  // namespace

// The host can add bits to the stored ones but not remove them. A file with only archive stored,
// named ".profile" with mode 0444, comes back as archive, read-only and hidden.
uint8_t attributes_of(const std::string& host, const struct stat& st, std::string_view host_name) {
    bool directory = S_ISDIR(st.st_mode);
    int stored = stored_attributes(host);
    uint8_t bits = stored >= 0 ? static_cast<uint8_t>(stored) : (directory ? 0 : kArchive);
    if ((st.st_mode & S_IWUSR) == 0) bits |= kReadOnly;
    if (!host_name.empty() && host_name.front() == '.') bits |= kHidden;
    if (directory) bits |= kDirectory;
    return bits;
}

bool store_attributes(const std::string& host, uint8_t attributes, int& error_number) {
    // The mask leaves one byte, so the text has at most four characters, such as "0x27", and
    // always fits. It is stored without its terminator.
    char text[8];
    int length = std::snprintf(text, sizeof text, "0x%x", attributes & kStoredBits);
    if (setxattr(host.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) != 0) {
        // A host without user attributes keeps the read-only bit only.
        if (errno != ENOTSUP && errno != EPERM) {
            error_number = errno;
            return false;
        }
    }
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        error_number = errno;
        return false;
    }
    // A read-only directory still takes new files in DOS: its host
    // permissions stay as they are.
    if (S_ISDIR(st.st_mode)) return true;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes write permission from everyone, clearing it gives it back to the
    // owner alone: 0664 becomes 0444, then 0644.
    mode_t wanted = (attributes & kReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    if (wanted != mode && chmod(host.c_str(), wanted) != 0) {
        error_number = errno;
        return false;
    }
    return true;
}

// Best effort: a failure is not reported to the caller. When archive is already stored, nothing is
// written.
void mark_archive(const std::string& host) {
    int stored = stored_attributes(host);
    if (stored >= 0 && (stored & kArchive) != 0) return;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    uint8_t bits = stored >= 0 ? static_cast<uint8_t>(stored) : 0;
    if ((st.st_mode & S_IWUSR) == 0) bits |= kReadOnly;
    char text[8];
    int length = std::snprintf(text, sizeof text, "0x%x", (bits | kArchive) & kStoredBits);
    setxattr(host.c_str(), kAttributeName, text, static_cast<size_t>(length), 0);
}

// Takes a descriptor, so the target's name does not matter. Archive is always added, and a source
// with nothing stored leaves the target as it is.
void carry_attributes(const std::string& from, int to_fd) {
    int stored = stored_attributes(from);
    if (stored < 0) return;
    char text[8];
    int length = std::snprintf(text, sizeof text, "0x%x", (stored | kArchive) & kStoredBits);
    fsetxattr(to_fd, kAttributeName, text, static_cast<size_t>(length), 0);
}

// Packs local time into the two DOS words, with seconds halved and years counted from 1980.
// 2024-03-15 14:30:45 gives time 0x73D6, which reads back as 14:30:44, and date 0x586F.
void pack_time(const struct timespec& when, uint16_t& time, uint16_t& date) {
    struct tm local;
    time_t seconds = when.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year + 1900 < 1980) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    // Seven bits of year end at 1980 + 127 = 2107. Later times become the last moment that fits,
    // since a larger year would overflow the word.
    if (local.tm_year + 1900 > 2107) {
        time = (23 << 11) | (59 << 5) | 29;
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) | ((local.tm_mon + 1) << 5) |
                                 local.tm_mday);
}

// Larger sizes stop at the 32-bit limit instead of wrapping: 5 GiB would otherwise read as 1 GiB.
uint32_t dos_size(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return 0;
    if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(st.st_size);
}

// Only these fields are filled and the rest stay zero. They are enough for attributes_of,
// pack_time and dos_size, but not for code that needs owners or link counts.
struct stat stat_of(const struct statx& sx) {
    struct stat st {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
    return st;
}

FileIdentity identity_of(const struct statx& sx) {
    FileIdentity identity;
    identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity.inode = sx.stx_ino;
    // Not every file system reports a birth time; without one the field keeps its default. An
    // inode number can be reused after a delete, and the birth time helps tell the two files
    // apart.
    if ((sx.stx_mask & STATX_BTIME) != 0) {
        identity.birth_ns = sx.stx_btime.tv_sec * int64_t{1'000'000'000} + sx.stx_btime.tv_nsec;
    }
    return identity;
}

}  // namespace detail::fs

int get_attributes(const char* path) {
    namespace fs = detail::fs;
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kExisting, false, resolved); result < 0) {
        return result;
    }
    // No parts means the root of the drive, which is answered without asking the host.
    if (resolved.parts.empty()) return kDirectory;
    for (;;) {
        struct stat st;
        if (stat(resolved.host.c_str(), &st) == 0) {
            return fs::attributes_of(resolved.host, st, resolved.parts.back());
        }
        if (int result = fs::host_failure(errno, resolved.drive, false, kFileNotFound);
            result < 0) {
            return result;
        }
    }
}

int set_attributes(const char* path, uint8_t attributes) {
    namespace fs = detail::fs;
    // Directory and label bits are refused before the path is looked up, so this error comes even
    // for a missing file.
    if ((attributes & ~fs::kStoredBits) != 0) return detail::fail(kAccessDenied);
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kExisting, true, resolved); result < 0) {
        return result;
    }
    if (resolved.parts.empty()) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    // The bits are stored on what a link leads to, and only inside the drive.
    std::string real;
    if (!fs::write_target(resolved, real)) return detail::fail(kAccessDenied);
    for (;;) {
        int error_number = 0;
        if (fs::store_attributes(real, attributes, error_number)) return 0;
        if (int result = fs::host_failure(error_number, resolved.drive, true, kFileNotFound);
            result < 0) {
            return result;
        }
    }
}

bool is_link(const char* path) {
    namespace fs = detail::fs;
    fs::Resolved resolved;
    return fs::resolve(path, fs::Want::kExisting, false, resolved) == 0 && resolved.link;
}

bool file_identity(const char* path, FileIdentity* identity) {
    namespace fs = detail::fs;
    fs::Resolved resolved;
    if (fs::resolve(path, fs::Want::kExisting, false, resolved) != 0) return false;
    struct statx sx;
    // An empty host path stands for the host's root. statx follows links here, so a link and its
    // target give the same identity.
    if (statx(AT_FDCWD, resolved.host.empty() ? "/" : resolved.host.c_str(), AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    *identity = fs::identity_of(sx);
    return true;
}

// False also when either path cannot be identified, so it does not prove that the files differ.
bool same_file(const char* path_a, const char* path_b) {
    FileIdentity a;
    FileIdentity b;
    return file_identity(path_a, &a) && file_identity(path_b, &b) && a == b;
}

}  // namespace dos
