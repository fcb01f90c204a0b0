// walk_target.cpp -- what a tree walk finds at a directory: one to go into,
// a link, or a pseudo file system of the host, and the identity of a host
// directory by which a walk tells a loop.
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace {

// File system types whose trees are made up by the kernel: their entries
// are views of processes, devices and kernel state, some without end.
// (mqueue and fusectl have no name in the kernel's header.)
constexpr uint64_t kPseudoMagics[] = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, SECURITYFS_MAGIC, DEBUGFS_MAGIC,      TRACEFS_MAGIC,
    PSTOREFS_MAGIC,      BPF_FS_MAGIC,     BINFMTFS_MAGIC,     EFIVARFS_MAGIC,
    SELINUX_MAGIC,       NSFS_MAGIC,       0x19800202,         0x65735543,
};

// devtmpfs reports the magic of tmpfs, which holds real files; only the
// mount table tells them apart.  What it said is kept per device, since a
// walk asks once per directory.
struct TmpfsDevice {
    dev_t device;
    bool devtmpfs;
};
constexpr int kKnownDevices = 16;
struct TmpfsCache {
    TmpfsDevice known[kKnownDevices];
    int count = 0;
    int next = 0;  // the entry replaced when the cache is full
};
TmpfsCache tmpfs_cache;

bool mounted_as_devtmpfs(dev_t device) {
    std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (table == nullptr) return false;
    bool found = false;
    char line[4096];
    while (!found && std::fgets(line, sizeof line, table) != nullptr) {
        unsigned major_number = 0;
        unsigned minor_number = 0;
        if (std::sscanf(line, "%*u %*u %u:%u", &major_number, &minor_number) != 2) continue;
        if (makedev(major_number, minor_number) != device) continue;
        const char* fields = std::strstr(line, " - ");
        found = fields != nullptr && std::strncmp(fields + 3, "devtmpfs ", 9) == 0;
    }
    std::fclose(table);
    return found;
}

bool devtmpfs(dev_t device) {
    TmpfsCache& cache = tmpfs_cache;
    for (int i = 0; i < cache.count; ++i) {
        if (cache.known[i].device == device) return cache.known[i].devtmpfs;
    }
    TmpfsDevice entry{device, mounted_as_devtmpfs(device)};
    if (cache.count < kKnownDevices) {
        cache.known[cache.count++] = entry;
    } else {
        cache.known[cache.next] = entry;
        cache.next = (cache.next + 1) % kKnownDevices;
    }
    return entry.devtmpfs;
}

bool pseudo_type(const struct statfs& info, const struct stat& st) {
    const auto type = static_cast<uint64_t>(info.f_type);
    for (uint64_t magic : kPseudoMagics) {
        if (type == magic) return true;
    }
    return type == TMPFS_MAGIC && devtmpfs(st.st_dev);
}

bool pseudo_file_system(const std::string& host, const struct stat& st) {
    struct statfs info;
    return statfs(host.c_str(), &info) == 0 && pseudo_type(info, st);
}

}  // namespace

namespace detail::fs {

bool pseudo_file_system_at(int fd, const struct stat& st) {
    struct statfs info;
    return fstatfs(fd, &info) == 0 && pseudo_type(info, st);
}

}  // namespace detail::fs

WalkTarget walk_target(const char* path, DirectoryIdentity* identity) {
    namespace fs = detail::fs;
    fs::Resolved resolved;
    if (fs::resolve(path, fs::Want::kExisting, false, resolved) < 0 || !resolved.directory) {
        return WalkTarget::kNotDirectory;
    }
    if (resolved.link) return WalkTarget::kLink;
    struct stat st;
    if (stat(resolved.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return WalkTarget::kNotDirectory;
    }
    if (pseudo_file_system(resolved.host, st)) return WalkTarget::kPseudoFileSystem;
    identity->device = st.st_dev;
    identity->inode = st.st_ino;
    return WalkTarget::kEnter;
}

}  // namespace dos
