// drives.cpp -- the drive table: DOSDRIVE_* settings, the current drive and
// each drive's current directory, free space (36h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos::detail {
namespace fs {
namespace {

// The one table behind the functions here; state() hands out a reference to it, so a change made
// through that is seen at once everywhere.
FileSystemState file_system;
// The first fault found by the last init_file_system, or empty when every setting could be read.
std::string bad_setting;

// "360K" -> 368640; false when the text is not a size.
bool parse_size(std::string_view text, uint64_t& bytes) {
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Tested after each digit, so the multiplication by 10 starts from at most 2^40 and cannot
        // overflow. The largest unit then brings the value to 2^60 at most, which still fits.
        if (value > (uint64_t{1} << 40)) return false;
    }
    // At least one digit is required, so both an empty size and a bare "K" are refused.
    if (i == 0) return false;
    // The unit is the whole rest of the text, so "20KB" fails on "KB" rather than being read as
    // 20K.
    std::string_view unit = text.substr(i);
    if (unit == "K" || unit == "k") {
        value *= 1024;
    } else if (unit == "M" || unit == "m") {
        value *= 1024 * 1024;
    } else if (!unit.empty()) {
        return false;
    }
    bytes = value;
    return true;
}

// DOSDRIVE_X = host dir[,ro][,size=N|NK|NM][,label=NAME].  "" when the
// setting was read; otherwise what is wrong with it, and the drive stays
// unmapped.  An empty setting maps nothing; an empty option is no option.
std::string parse_drive(const char* setting, Drive& drive) {
    // Two passes over the options: the first checks them all, the second stores them. A fault in
    // the last option therefore leaves the drive as it came in, with nothing half set.
    std::string_view text(setting);
    size_t comma = text.find(',');
    std::string root(text.substr(0, comma));
    if (root.empty()) {
        // Empty text is a valid way to map nothing, but ",ro" has options with no directory to
        // apply them to and is a fault.
        return comma == std::string_view::npos ? "" : "no host directory before the options";
    }
    for (size_t option = comma; option != std::string_view::npos;) {
        const size_t next = text.find(',', option + 1);
        // When next is npos the count is far too large, and substr cuts it to the end of the text,
        // which is right for the last option.
        const std::string_view word = text.substr(option + 1, next - option - 1);
        option = next;
        uint64_t bytes = 0;
        if (word.empty() || word == "ro" || word.starts_with("label=")) continue;
        if (word.starts_with("size=")) {
            if (!parse_size(word.substr(5), bytes))
                return std::string(word) + " is not a size (size=N, NK or NM bytes)";
            continue;
        }
        return std::string(word) + " is not a drive option (ro, size=N|NK|NM, label=NAME)";
    }
    // A relative root is fixed against the working directory now, so a later chdir does not move
    // the drive: "games" read in /home becomes /home/games.
    if (root[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return "";
        std::string absolute(cwd);
        absolute += '/';
        absolute += root;
        root = absolute;
    }
    // Roots are kept without a trailing slash because host_join puts one before each part. The
    // host root "/" thus becomes an empty string, which used_bytes and get_free_space turn back
    // into "/".
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    drive = Drive{};
    drive.mapped = true;
    drive.root = root;
    // The text still starts with the host directory here; the first remove_prefix drops it
    // together with its comma.
    while (comma != std::string_view::npos) {
        text.remove_prefix(comma + 1);
        comma = text.find(',');
        std::string_view option = text.substr(0, comma);
        if (option == "ro") {
            drive.read_only = true;
        } else if (option.starts_with("size=")) {
            drive.has_capacity = parse_size(option.substr(5), drive.capacity_bytes);
        } else if (option.starts_with("label=")) {
            // Skips the six characters of "label=" and keeps at most 11 of the name, the length of
            // a DOS volume label.
            std::string_view label = option.substr(6, 11);
            for (char c : label)
                drive.label.push_back(ascii_upper(c));
        }
    }
    return "";
}

// The host names from `root` down to `path` when `path` lies inside it.
bool inside(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
    // A plain prefix is not enough: /srv/dos is a prefix of /srv/dos2, and the next line refuses
    // that because the character after the root is '2', not '/'. For /srv/dos/A/B the parts are A
    // and B.
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() > root.size() && path[root.size()] != '/' && !root.empty()) return false;
    parts.clear();
    size_t i = root.size();
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        if (end > i) parts.emplace_back(path.substr(i, end - i));
        i = end;
    }
    return true;
}

}  // namespace

// Returns the drive index, or -1 when no mapped drive holds the path; parts is written only on a
// match. Lengths can stand for depth because all matching roots are prefixes of the same path.
int drive_holding(const std::string& real_path, std::vector<std::string>& parts) {
    int best = -1;
    size_t best_depth = 0;
    for (int d = 0; d < kDriveCount; ++d) {
        Drive& drive = file_system.drives[d];
        if (!drive.mapped) continue;
        // Found anew: the deepest drive counts, and a kept path that has
        // come to pass through a link would lose it to a shallower one.
        std::string root = real_root(drive, true);
        if (root.empty()) continue;
        // inside() expects a slash right after the root, so with "/" kept as it is, /etc would be
        // refused for its 'e'.
        if (root == "/") root.clear();
        std::vector<std::string> inner;
        if (!inside(root, real_path, inner)) continue;
        // The strict comparison leaves a tie with the lower letter, when two drives share one
        // root.
        if (best < 0 || root.size() + 1 > best_depth) {
            best_depth = root.size() + 1;
            best = d;
            parts = std::move(inner);
        }
    }
    return best;
}

namespace {

// The current drive and directory: the deepest mapped drive that holds the
// host's working directory, else the root of the lowest mapped drive.
void choose_current_drive() {
    file_system.current_drive = -1;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        std::vector<std::string> parts;
        file_system.current_drive = drive_holding(cwd, parts);
        if (file_system.current_drive >= 0) {
            // Only the chosen drive gets a directory; the others stay at their roots, as
            // init_file_system has just reset them.
            file_system.drives[file_system.current_drive].current = parts;
            return;
        }
    }
    for (int d = 0; d < kDriveCount; ++d) {
        if (file_system.drives[d].mapped) {
            file_system.current_drive = d;
            return;
        }
    }
}

// Adds the sizes of regular files, not the blocks they occupy, to total. Entries that cannot be
// examined or opened add nothing.
void count_used(int dir_fd, uint64_t& total, int depth) {
    if (depth > 64) return;
    // From here the stream owns the descriptor and closedir closes both. If fdopendir fails, the
    // descriptor still belongs to this function and is closed by hand.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(dir_fd), closedir);
    if (!dir) {
        ::close(dir_fd);
        return;
    }
    while (dirent* d = readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        struct stat st;
        // Links are not followed, so a link to a parent directory cannot make the walk circle, and
        // files outside the tree are not counted through one.
        if (fstatat(dirfd(dir.get()), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            total += static_cast<uint64_t>(st.st_size);
        } else if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir.get()), d->d_name,
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) count_used(child, total, depth + 1);
        }
    }
}

}  // namespace

FileSystemState& state() {
    return file_system;
}

// The range check makes -1 a valid question, so callers may pass current_drive or drive - 1
// unchecked and test for null.
Drive* mapped_drive(int drive) {
    if (drive < 0 || drive >= kDriveCount || !file_system.drives[drive].mapped) return nullptr;
    return &file_system.drives[drive];
}

// Joins the root and the first count parts. An empty root with parts A and B gives /A/B; with no
// parts it gives "/", since an empty path names nothing on the host.
std::string host_join(const Drive& drive, const std::vector<std::string>& parts, size_t count) {
    std::string path = drive.root;
    for (size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
    }
    if (path.empty()) path.push_back('/');
    return path;
}

// Walking the tree is slow, so the sum is kept until forget_used or a new init_file_system drops
// it.
uint64_t used_bytes(Drive& drive) {
    if (drive.used_known) return drive.used;
    uint64_t total = 0;
    const char* root = drive.root.empty() ? "/" : drive.root.c_str();
    int fd = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) count_used(fd, total, 0);
    drive.used = total;
    drive.used_known = true;
    return total;
}

// Adjusts the kept sum without a walk. While used_known is false this has no lasting effect, as
// the next used_bytes overwrites the sum.
void add_used(Drive& drive, uint64_t bytes) {
    drive.used += bytes;
}

void forget_used(int drive) {
    if (Drive* mapped = mapped_drive(drive)) mapped->used_known = false;
}

}  // namespace fs

void init_file_system() {
    // A program that returns from main instead of ending through the layer
    // still has every byte it wrote on the host.
    static const bool written_out_at_exit = std::atexit(write_out_at_end) == 0;
    (void)written_out_at_exit;
    fs::reset_files();
    fs::reset_searches();
    fs::reset_walks();
    fs::forget_all_listings();
    fs::reset_handlers();
    fs::init_clock();
    fs::init_environment();
    fs::init_faults();
    // This reference shares its name with the namespace. A name before "::" is looked up among
    // namespaces and types, so fs::bad_setting below still means the namespace and fs.drives the
    // variable.
    fs::FileSystemState& fs = fs::file_system;
    fs.last_error = 0;
    fs::bad_setting.clear();
    bool any = false;
    for (int d = 0; d < fs::kDriveCount; ++d) {
        fs.drives[d] = fs::Drive{};
        char name[] = "DOSDRIVE_A";
        // Index 9 is the letter after the underscore; d = 3 gives DOSDRIVE_D.
        name[9] = static_cast<char>('A' + d);
        const char* setting = std::getenv(name);
        if (setting == nullptr) continue;
        const std::string fault = fs::parse_drive(setting, fs.drives[d]);
        // Only the first fault is kept; the loop goes on so the remaining drives are still read.
        if (!fault.empty() && fs::bad_setting.empty()) {
            // Shown as typed, but never as control bytes.
            fs::bad_setting = std::string(name) + "=" + setting + ": " + fault;
            for (char& c : fs::bad_setting) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
            }
        }
        any = any || fs.drives[d].mapped;
    }
    // With nothing mapped, C (index 2) becomes the whole host tree, its empty root standing for
    // "/".
    if (!any) {
        fs.drives[2].mapped = true;
        fs.drives[2].root.clear();
    }
    // Comes last because it compares the working directory with the finished table.
    fs::choose_current_drive();
}

const std::string& bad_drive_setting() {
    return fs::bad_setting;
}

// Keeps the code positive for last_error and returns it negative, so callers can pass the result
// on and test it with "< 0".
int fail(int code) {
    fs::state().last_error = code;
    return -code;
}

}  // namespace dos::detail

namespace dos {

int last_error() {
    return detail::fs::state().last_error;
}

int current_disk() {
    return detail::fs::state().current_drive;
}

// The index counts from 0 for A. An unmapped drive changes nothing, and the return value is the
// same either way, so a caller learns the outcome from current_disk.
int select_disk(int drive) {
    if (detail::fs::mapped_drive(drive) != nullptr) detail::fs::state().current_drive = drive;
    return detail::fs::kDriveCount;
}

// Here 0 is the current drive and 1 is A, unlike select_disk. An invalid drive shows as 0xFFFF
// sectors per cluster, which a real answer cannot have as it stops at 64.
FreeSpace get_free_space(int drive) {
    namespace fs = detail::fs;
    constexpr FreeSpace kInvalid{0xFFFF, 0, 0, 0};
    int index = drive == 0 ? fs::state().current_drive : drive - 1;
    fs::Drive* mapped = fs::mapped_drive(index);
    if (mapped == nullptr) return kInvalid;
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;
    for (;;) {
        struct statvfs vfs;
        if (statvfs(mapped->root.empty() ? "/" : mapped->root.c_str(), &vfs) == 0) {
            total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
            free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            break;
        }
        // A negative result ends the attempt; otherwise the loop asks the host again.
        if (fs::host_failure(errno, index, false, kPathNotFound) < 0) return kInvalid;
    }
    if (mapped->has_capacity) {
        // The sum is dropped first so that files changed on the host by other programs are
        // counted.
        fs::forget_used(index);
        uint64_t used = fs::used_bytes(*mapped);
        total_bytes = mapped->capacity_bytes;
        // Files may already exceed the set size; the test keeps the unsigned subtraction from
        // wrapping to a huge free space.
        free_bytes = used >= total_bytes ? 0 : total_bytes - used;
    }
    // Clusters of at most 64 sectors, as DOS disks have them: the product of
    // the four values then stays below 2 GiB for programs that multiply them
    // in 32 bits.
    constexpr uint64_t kSectorBytes = 512;
    constexpr uint64_t kMaxClusters = 0xFFFF;
    uint64_t sectors = 1;
    // Doubles the cluster until the count fits 16 bits: 1M needs one sector (2048 clusters), while
    // 32M would give 65536 and so takes two sectors and 32768 clusters. Bigger disks stop at 64
    // sectors and are capped at 65535 clusters.
    while (sectors < 64 && total_bytes / (kSectorBytes * sectors) > kMaxClusters)
        sectors *= 2;
    uint64_t cluster_bytes = kSectorBytes * sectors;
    FreeSpace space;
    space.sectors_per_cluster = static_cast<uint16_t>(sectors);
    space.bytes_per_sector = static_cast<uint16_t>(kSectorBytes);
    space.total_clusters =
        static_cast<uint16_t>(std::min(total_bytes / cluster_bytes, kMaxClusters));
    space.free_clusters = static_cast<uint16_t>(std::min(free_bytes / cluster_bytes, kMaxClusters));
    return space;
}

}  // namespace dos
