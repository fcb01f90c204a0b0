// host_files.cpp -- host files by host path for the command-line fronts:
// standard streams as plain handles, sources opened by path, and outputs
// made beside their names and put in place when whole.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/host.h"
#include "platform/internal.h"

namespace dos {
namespace {

constexpr int kNoDrive = -1;
constexpr int kMaxPendingOutputs = 20;
// The part of a long host name kept in the name of its hidden work file,
// so that the work file's name stays within what a directory takes.
constexpr size_t kWorkNameStem = 200;

struct PendingOutput {
    int handle = 0;
    bool replace = false;
    std::string work_path;
    std::string final_path;
};

struct HostFronts {
    PendingOutput outputs[kMaxPendingOutputs];
    unsigned work_files_made = 0;
    int process = 0;  // the process id in the work files' names
};
HostFronts fronts;

int error_for(int error_number) {
    switch (error_number) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EEXIST:
            return kFileExists;
        default:
            return kAccessDenied;
    }
}

int adopt(int fd, const std::string& host) {
    if (fd < 0) return detail::fail(error_for(errno));
    return detail::fs::adopt_descriptor(fd, kNoDrive, host);
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Holds back signals while it lives, so that a signal that ends the
// program never finds a work file made but not yet marked unfinished (it
// would stay behind, and unnamed).
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

PendingOutput* pending_of(int handle) {
    for (PendingOutput& output : fronts.outputs) {
        if (output.handle == handle) return &output;
    }
    return nullptr;
}

// Puts the finished work file under its name without replacing anything:
// 0 or the errno of the failure.
int place_new(const char* work, const char* final_path) {
    if (detail::fs::planned_rename(work, final_path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link fails on an
    // existing name just the same.
    if (link(work, final_path) != 0) return errno;
    unlink(work);
    return 0;
}

}  // namespace

void startup_command_line() {
    detail::init_file_system();
    detail::init_command_line_console();
}

int host_standard(int stream) {
    if (stream < 0 || stream > 2) return detail::fail(kInvalidHandle);
    return adopt(fcntl(stream, F_DUPFD_CLOEXEC, 0), "");
}

int host_observe_reads(int handle, void (*observer)(uint32_t bytes)) {
    return detail::fs::set_read_observer(handle, observer);
}

bool host_is_terminal(int handle) {
    int fd = detail::fs::descriptor_of(handle);
    return fd >= 0 && isatty(fd) == 1;
}

bool host_reader_gone(int handle) {
    int fd = detail::fs::descriptor_of(handle);
    if (fd < 0) return false;
    // The writing end of a pipe without a reader polls as an error.
    pollfd poll_fd{fd, POLLOUT, 0};
    return poll(&poll_fd, 1, 0) == 1 && (poll_fd.revents & (POLLERR | POLLHUP)) != 0;
}

int host_open(const char* path, int mode) {
    if (int result = detail::fs::settle_writes(); result < 0) return result;
    int fd = ::open(path, (mode == kReadWriteAccess ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return adopt(fd, path);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return detail::fail(kAccessDenied);
    }
    // A read-only file is not changed in place, by DOS's rule and whoever
    // runs this (root may open it for writing all the same).
    if (mode == kReadWriteAccess &&
        (detail::fs::attributes_of(path, st, base_of(path)) & kReadOnly) != 0) {
        ::close(fd);
        return detail::fail(kAccessDenied);
    }
    return adopt(fd, path);
}

HostKind host_kind(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return HostKind::kMissing;
    if (S_ISREG(st.st_mode)) return HostKind::kFile;
    if (S_ISDIR(st.st_mode)) return HostKind::kDirectory;
    return HostKind::kOther;
}

bool host_exists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

bool host_same_file(const char* path_a, const char* path_b) {
    struct stat a, b;
    if (stat(path_a, &a) != 0 || stat(path_b, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool host_dos_name(const char* path, char* out) {
    std::string host = path;
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    int error_number = 0;
    std::shared_ptr<const detail::fs::Listing> listing =
        detail::fs::list_directory(directory_of(host), error_number);
    if (!listing) return false;
    const detail::fs::NameEntry* entry = detail::fs::find_host_name(*listing, base_of(host));
    if (entry == nullptr) return false;
    std::memcpy(out, entry->dos_name, sizeof(detail::fs::DosName));
    return true;
}

bool host_directory_dos_path(const char* path, char* out) {
    out[0] = '\0';
    char real[4096];
    struct stat st;
    if (::realpath(path, real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    std::vector<std::string> parts;
    const int drive = detail::fs::drive_holding(real, parts);
    std::string below;
    if (drive < 0 ||
        !detail::fs::dos_path_of(*detail::fs::mapped_drive(drive), parts, false, below) ||
        below.size() + 1 > detail::fs::kMaxPathLength) {
        return false;
    }
    std::snprintf(out, kHostDosPathBytes, "%c:\\%s", 'A' + drive, below.c_str());
    return true;
}

void host_name_of_dos(const char* dos_name, char* out, size_t out_bytes) {
    std::snprintf(out, out_bytes, "%s", detail::fs::host_name_of(dos_name).c_str());
}

int host_begin_output(const char* path, bool replace) {
    if (!replace && host_exists(path)) return detail::fail(kFileExists);
    std::string final_path = path;
    std::string stem = base_of(final_path).substr(0, kWorkNameStem);
    std::string directory = directory_of(final_path);
    for (;;) {
        if (fronts.process == 0) fronts.process = getpid();
        std::string work = directory + "/." + stem + "." + std::to_string(fronts.process) + "-" +
                           std::to_string(++fronts.work_files_made) + ".part";
        SignalsHeld held;
        int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        int handle = adopt(fd, work);
        if (handle < 0) {
            if (fd >= 0) unlink(work.c_str());
            return handle;
        }
        detail::name_unfinished(handle, path);
        mark_unfinished(handle);
        PendingOutput* output = pending_of(handle);
        if (output == nullptr) output = pending_of(0);
        *output = PendingOutput{handle, replace, work, final_path};
        return handle;
    }
}

int host_begin_replace(const char* path) {
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return detail::fail(error_for(errno));
    std::string real = resolved;
    free(resolved);
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return detail::fail(error_for(errno));
    if (!S_ISREG(st.st_mode)) return detail::fail(kAccessDenied);
    // A read-only file is not changed, by DOS's rule and whoever runs this.
    if ((detail::fs::attributes_of(real, st, base_of(real)) & kReadOnly) != 0) {
        return detail::fail(kAccessDenied);
    }
    int handle = host_begin_output(real.c_str(), true);
    if (handle < 0) return handle;
    int fd = detail::fs::descriptor_of(handle);
    struct stat made;
    bool owned = fstat(fd, &made) == 0 &&
                 ((made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
                  fchown(fd, st.st_uid, st.st_gid) == 0) &&
                 fchmod(fd, st.st_mode & 07777) == 0;
    if (!owned) {
        // The new text could not be the old file's: nothing is replaced.
        host_drop_output(handle);
        return detail::fail(kAccessDenied);
    }
    detail::fs::carry_attributes(real, fd);
    return handle;
}

int host_finish_output(int handle) {
    PendingOutput* output = pending_of(handle);
    if (output == nullptr) return detail::fail(kInvalidHandle);
    // Every byte is on the host before the file takes its name.
    if (int result = detail::fs::settle_writes_of(detail::fs::slot_of_handle(handle)); result < 0) {
        host_drop_output(handle);
        return result;
    }
    PendingOutput finished = *output;
    *output = PendingOutput{};
    // The file takes its name and loses its mark with signals held: a signal
    // that ends the program meanwhile finds either the work file, which it
    // removes and names, or the whole output in place, which it leaves
    // without a word.
    int error_number = 0;
    {
        SignalsHeld held;
        if (finished.replace) {
            if (detail::fs::planned_rename(finished.work_path.c_str(), finished.final_path.c_str(),
                                           0) != 0) {
                error_number = errno;
            }
        } else {
            error_number = place_new(finished.work_path.c_str(), finished.final_path.c_str());
        }
        if (error_number == 0) detail::keep_finished(handle);
    }
    if (detail::fs::descriptor_of(handle) >= 0) close(handle);
    if (error_number != 0) {
        unlink(finished.work_path.c_str());
        return detail::fail(error_number == EEXIST ? kFileExists : kAccessDenied);
    }
    return 0;
}

void host_drop_output(int handle) {
    PendingOutput* output = pending_of(handle);
    if (output == nullptr) return;
    std::string work = output->work_path;
    *output = PendingOutput{};
    if (detail::fs::descriptor_of(handle) >= 0) abandon(handle);
    unlink(work.c_str());
}

}  // namespace dos
