// files.cpp -- file handles: create, open, close, read, write, seek (3Ch-42h),
// delete (41h) and rename (56h), with the standard handles 0-4 and devices.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace detail::fs {
namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardAux = 3;
constexpr int kStandardPrinter = 4;
constexpr int kInvalidFunction = 1;

// A host descriptor that closes itself unless it is handed on.
class HostFd {
  public:
    HostFd() : fd_(-1) {}
    explicit HostFd(int fd) : fd_(fd) {}
    ~HostFd() { reset(); }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    HostFd& operator=(HostFd&& other) noexcept {
        reset();
        fd_ = other.release();
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

struct OpenFile {
    bool used = false;
    bool unfinished = false;  // deleted if the program ends while it is open
    HostFd fd;
    std::unique_ptr<Device> device;
    int drive = -1;
    int access = kReadOnlyAccess;
    bool host_write_protected = false;  // the host refused writing (EROFS)
    bool archived = false;              // the archive bit is set since the last open
    std::string host;
    void (*read_observer)(uint32_t bytes) = nullptr;
};

// A line typed at the keyboard, handed out to reads of handle 0.
struct LineInput {
    char bytes[130];
    size_t length = 0;
    size_t offset = 0;
};

struct FileTable {
    OpenFile files[kMaxOpenFiles];
    LineInput line;
};
FileTable table;

// The host paths of the files marked unfinished, by slot, apart from the
// open files so that a signal handler may read them at any moment: a path
// is complete before its mark is set, and the mark goes before the path.
// The same holds for the name to tell the user, when there is one.
struct UnfinishedFiles {
    char paths[kMaxOpenFiles][PATH_MAX];
    char named[kMaxOpenFiles][PATH_MAX];
    volatile sig_atomic_t marked[kMaxOpenFiles];
    // Whether a slot's name was set: a slot that never had one is not
    // written when it is cleared, so that the program's start touches none
    // of the pages of the names (each costs the start a page fault).
    bool has_name[kMaxOpenFiles];
};
UnfinishedFiles unfinished;

void clear_unfinished(int slot) {
    unfinished.marked[slot] = 0;
    if (unfinished.has_name[slot]) {
        unfinished.named[slot][0] = 0;
        unfinished.has_name[slot] = false;
    }
    table.files[slot].unfinished = false;
}

OpenFile* file_of(int handle) {
    int index = handle - kFirstFileHandle;
    if (index < 0 || index >= kMaxOpenFiles || !table.files[index].used) return nullptr;
    return &table.files[index];
}

int free_slot() {
    for (int i = 0; i < kMaxOpenFiles; ++i) {
        if (!table.files[i].used) return i;
    }
    return -1;
}

int open_device_handle(const std::string& name) {
    int slot = free_slot();
    if (slot < 0) return fail(kTooManyOpenFiles);
    std::unique_ptr<Device> device = open_device(name.c_str());
    if (!device) return fail(kFileNotFound);
    OpenFile& file = table.files[slot];
    file = OpenFile{};
    forget_gathering(slot);
    forget_read_ahead(slot);
    file.device = std::move(device);
    file.access = kReadWriteAccess;
    file.used = true;
    return kFirstFileHandle + slot;
}

int install(HostFd& fd, int drive, int access, bool write_protected, const std::string& host) {
    int slot = free_slot();
    OpenFile& file = table.files[slot];
    file = OpenFile{};
    forget_gathering(slot);
    forget_read_ahead(slot);
    file.fd = std::move(fd);
    file.drive = drive;
    file.access = access;
    file.host_write_protected = write_protected;
    file.host = host;
    file.used = true;
    return kFirstFileHandle + slot;
}

bool read_only_file(const Resolved& resolved) {
    struct stat st;
    if (stat(resolved.host.c_str(), &st) != 0) return false;
    return (attributes_of(resolved.host, st, resolved.parts.back()) & kReadOnly) != 0;
}

void echo(const char* text, size_t length) {
    console_write(reinterpret_cast<const uint8_t*>(text), length);
}

// Reads of the keyboard handle: a line typed with echo and Backspace, ended
// by Enter (given as carriage return and line feed), handed out in pieces.
int32_t read_keyboard(uint8_t* buffer, uint32_t count) {
    LineInput& line = table.line;
    if (line.offset == line.length) {
        line.length = 0;
        line.offset = 0;
        for (;;) {
            int key = read_key_raw();
            if (key == 0) {
                read_key_raw();  // the scan code of an extended key
            } else if (key == '\r') {
                line.bytes[line.length++] = '\r';
                line.bytes[line.length++] = '\n';
                echo("\r\n", 2);
                break;
            } else if (key == '\b') {
                if (line.length > 0) {
                    --line.length;
                    echo("\b \b", 3);
                }
            } else if (line.length < sizeof line.bytes - 2) {
                char c = static_cast<char>(key);
                line.bytes[line.length++] = c;
                echo(&c, 1);
            }
        }
    }
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, line.length - line.offset));
    std::memcpy(buffer, line.bytes + line.offset, n);
    line.offset += n;
    return static_cast<int32_t>(n);
}

// Writes to the console and printer handles, each line feed as CR LF.
int32_t write_translated(const uint8_t* bytes, uint32_t count, Device* printer) {
    static const uint8_t kNewLine[2] = {'\r', '\n'};
    uint32_t start = 0;
    for (uint32_t i = 0; i <= count; ++i) {
        if (i < count && bytes[i] != '\n') continue;
        if (i > start) {
            if (printer != nullptr) {
                int32_t written = printer->write(bytes + start, i - start);
                if (written < 0) return written;
            } else {
                console_write(bytes + start, i - start);
            }
        }
        if (i < count) {
            if (printer != nullptr) {
                int32_t written = printer->write(kNewLine, 2);
                if (written < 0) return written;
            } else {
                console_write(kNewLine, 2);
            }
        }
        start = i + 1;
    }
    return static_cast<int32_t>(count);
}

// Raises the write protection of a handle until the call may go on: 0, or
// the negative result.  A handle the host opened read-only is opened again
// for writing when the user retries.
int writable_handle(OpenFile& file) {
    if (int result = check_writable(file.drive); result < 0) return result;
    while (file.host_write_protected) {
        if (int result = critical_on_drive(0, file.drive, true); result < 0) return result;
        HostFd again(::open(file.host.c_str(),
                            (file.access == kWriteOnlyAccess ? O_WRONLY : O_RDWR) | O_CLOEXEC));
        if (again.get() < 0) continue;
        off_t position = lseek(file.fd.get(), 0, SEEK_CUR);
        lseek(again.get(), position, SEEK_SET);
        file.fd = std::move(again);
        file.host_write_protected = false;
    }
    return 0;
}

// Where a write starts and how long its file is before it.
struct WritePlace {
    uint64_t position = 0;
    uint64_t size = 0;
    bool known = false;
};

// How many of `count` bytes fit on a drive with a capacity.  A write past
// the end of the file grows it from its end, so the gap takes room too.
uint64_t fitting(const OpenFile& file, uint64_t count, WritePlace& place) {
    place = WritePlace{};
    Drive* drive = mapped_drive(file.drive);
    if (drive == nullptr || !drive->has_capacity) return count;
    struct stat st;
    off_t position = lseek(file.fd.get(), 0, SEEK_CUR);
    if (fstat(file.fd.get(), &st) != 0 || position < 0) return count;
    place.position = static_cast<uint64_t>(position);
    place.size = static_cast<uint64_t>(st.st_size);
    place.known = true;
    if (place.position + count <= place.size) return count;
    uint64_t used = used_bytes(*drive);
    uint64_t free_bytes = used >= drive->capacity_bytes ? 0 : drive->capacity_bytes - used;
    uint64_t room_end = place.size + free_bytes;
    uint64_t room = room_end > place.position ? room_end - place.position : 0;
    return std::min<uint64_t>(count, room);
}

int slot_of(const OpenFile& file) {
    return static_cast<int>(&file - table.files);
}

// After `written` bytes went to the host at `place` (as fitting found it):
// the drive's count of used bytes follows, and the file gets its archive bit.
void note_written(OpenFile& file, const WritePlace& place, uint64_t written) {
    if (Drive* drive = mapped_drive(file.drive); drive != nullptr && drive->used_known) {
        uint64_t end = place.position + written;
        if (!place.known) {
            forget_used(file.drive);
        } else if (end > place.size) {
            add_used(*drive, end - place.size);
        }
    }
    if (!file.archived) {
        mark_archive(file.host);
        file.archived = true;
    }
}

int32_t write_file(OpenFile& file, const uint8_t* bytes, uint32_t count) {
    if (file.access == kReadOnlyAccess) return fail(kAccessDenied);
    const int slot = slot_of(file);
    settle_reads_for_write(slot, file.fd.get());
    if (int result = writable_handle(file); result < 0) return result;
    // Writes are gathered where the drive has no capacity of its own to
    // count; the rest of a write the gathering leaves goes through here.
    uint32_t gathered = 0;
    if (Drive* drive = mapped_drive(file.drive); drive == nullptr || !drive->has_capacity) {
        int32_t taken = gather_write(slot, file.fd.get(), file.drive, bytes, count);
        if (taken < 0) return taken;
        gathered = static_cast<uint32_t>(taken);
    }
    if (gathered == count && count > 0) {
        if (!file.archived) {
            mark_archive(file.host);
            file.archived = true;
        }
        return static_cast<int32_t>(count);
    }
    bytes += gathered;
    count -= gathered;
    if (int result = settle_writes_for(slot, file.fd.get()); result < 0) return result;
    if (count == 0) {
        for (;;) {
            off_t position = lseek(file.fd.get(), 0, SEEK_CUR);
            forget_used(file.drive);
            if (position >= 0 && ftruncate(file.fd.get(), position) == 0) break;
            if (int result = host_failure(errno, file.drive, true, kAccessDenied); result < 0) {
                return result;
            }
        }
    }
    WritePlace place;
    const auto allowed = static_cast<uint32_t>(fitting(file, count, place));
    uint32_t written = 0;
    while (written < allowed) {
        ssize_t n = file_write(file.fd.get(), bytes + written, allowed - written);
        if (n > 0) {
            written += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == ENOSPC || errno == EFBIG) break;  // full: a short count
        if (int result = host_failure(errno, file.drive, true, kAccessDenied); result < 0) {
            return result;
        }
    }
    note_written(file, place, written);
    return static_cast<int32_t>(gathered + written);
}

// Reads until `count` bytes are in or the file has ended: the host may hand
// out less than asked before its end (just before an I/O error, for one),
// and DOS's callers take a short count for the end of the file.  What the
// layer has read ahead comes first.  A failure on the way raises its
// critical error; when the call fails after all, the file stands where the
// call found it.  That place is asked of the host only at the first
// failure, not before every read: up to then the reads have moved the file
// by the bytes they gave, and a failed read moves it not at all.
int32_t read_file(OpenFile& file, uint8_t* bytes, uint32_t count) {
    if (file.access == kWriteOnlyAccess) return fail(kAccessDenied);
    const int slot = slot_of(file);
    if (int result = settle_writes_for(slot, file.fd.get()); result < 0) {
        return result;
    }
    bool ended = false;
    const uint32_t ahead = read_ahead(slot, file.fd.get(), bytes, count, ended);
    if (ahead == count || ended) return static_cast<int32_t>(ahead);
    bool failed_before = false;
    off_t start = -1;
    uint32_t got = ahead;
    while (got < count) {
        ssize_t n = file_read(file.fd.get(), bytes + got, count - got);
        if (n > 0) {
            got += static_cast<uint32_t>(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        int error_number = errno;
        if (!failed_before) {
            failed_before = true;
            off_t here = lseek(file.fd.get(), 0, SEEK_CUR);
            if (here >= 0) start = here - static_cast<off_t>(got);
        }
        if (int result = host_failure(error_number, file.drive, false, kAccessDenied); result < 0) {
            if (start >= 0) {
                lseek(file.fd.get(), start, SEEK_SET);
                seek_ahead(slot, static_cast<uint64_t>(start));
            }
            return result;
        }
    }
    note_read(slot, got - ahead);
    return static_cast<int32_t>(got);
}

// Bytes the host is asked to copy at a time: a copy whose file reaches the
// disk early goes in steps of the hand-over's size, so that the disk writes
// while the copy goes on.
constexpr uint64_t kCopyStep = 1u << 30;
constexpr uint64_t kCopyStepWritingBack = 4 * 1024 * 1024;

bool regular_file(const OpenFile& file) {
    struct stat st;
    return fstat(file.fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

// The copy inside the host behind dos::copy_data.  Everything a read of
// `source` and a write to `target` would do to the layer's own state is
// done first (gathered bytes written out, what was read ahead given up, the
// descriptors standing where the program does); the write checks a write
// makes at the moment it is made (the handle's access, write protection)
// are asked without raising anything: a write that would raise an error
// is left to the program's own write, which raises it.  The rules for
// where a write may go (inside the drive, never through a link out of it)
// were kept when the handle was opened, as for every write through it.
int64_t copy_between(OpenFile& source, OpenFile& target) {
    if (source.device || target.device || &source == &target) return 0;
    if (source.access == kWriteOnlyAccess || target.access == kReadOnlyAccess) return 0;
    if (target.host_write_protected || data_faults_planned()) return 0;
    Drive* from_drive = mapped_drive(source.drive);
    Drive* to_drive = mapped_drive(target.drive);
    if (from_drive == nullptr || to_drive == nullptr || to_drive->read_only) return 0;
    if (!regular_file(source) || !regular_file(target)) return 0;
    const int source_slot = slot_of(source);
    const int target_slot = slot_of(target);
    if (int result = settle_writes_for(source_slot, source.fd.get()); result < 0) return result;
    if (int result = settle_writes_for(target_slot, target.fd.get()); result < 0) return result;
    settle_reads_of(source_slot);
    settle_reads_for_write(target_slot, target.fd.get());

    // On a drive with a capacity, never past its room: the program's write
    // that follows meets the full disk.
    struct stat st;
    const off_t source_place = lseek(source.fd.get(), 0, SEEK_CUR);
    if (fstat(source.fd.get(), &st) != 0 || source_place < 0) return 0;
    const uint64_t left =
        st.st_size > source_place ? static_cast<uint64_t>(st.st_size - source_place) : 0;
    WritePlace place;
    const uint64_t allowed = to_drive->has_capacity ? fitting(target, left, place) : UINT64_MAX;
    if (allowed == 0) return 0;
    if (!to_drive->has_capacity) {
        const off_t target_place = lseek(target.fd.get(), 0, SEEK_CUR);
        if (target_place < 0) return 0;
        place.position = static_cast<uint64_t>(target_place);
    }

    // On a disk the host is asked first to set room aside for the bytes (a
    // copy of 256 MiB on ext4 took a fifth longer without), as gathered
    // writes have it; a drive with a capacity gets none (it would count as
    // used), nor a file in memory.  What the copy does not fill is given
    // back afterwards, so that the file keeps no room beyond its end.
    off_t reserved_end = 0;
    if (!to_drive->has_capacity && left > 0 && !held_in_memory(target.fd.get()) &&
        planned_reserve(target.fd.get(), static_cast<off_t>(place.position),
                        static_cast<off_t>(left)) == 0) {
        reserved_end = static_cast<off_t>(place.position + left);
    }
    const uint64_t step = writes_back_early(target_slot) ? kCopyStepWritingBack : kCopyStep;
    uint64_t moved = 0;
    while (moved < allowed) {
        const ssize_t n =
            planned_copy_range(source.fd.get(), target.fd.get(), std::min(allowed - moved, step));
        if (n < 0 && errno == EINTR) continue;
        // The end of the file, or the host will not (another file system,
        // no support) or cannot (a full disk, a disk error): the program's
        // reads and writes go on from here.
        if (n <= 0) break;
        const auto got = static_cast<uint64_t>(n);
        const auto at = static_cast<off_t>(place.position + moved);
        wrote_through(target_slot, target.fd.get(), at, at + n);
        note_read(source_slot, static_cast<uint32_t>(got));
        if (source.read_observer != nullptr) source.read_observer(static_cast<uint32_t>(got));
        moved += got;
    }
    if (reserved_end > 0) give_back_room(target.fd.get(), reserved_end);
    if (moved > 0) note_written(target, place, moved);
    return static_cast<int64_t>(moved);
}

}  // namespace

int adopt_descriptor(int fd, int drive, const std::string& host) {
    HostFd owned(fd);
    if (free_slot() < 0) return fail(kTooManyOpenFiles);
    int handle = install(owned, drive, kReadWriteAccess, false, host);
    file_of(handle)->archived = true;
    return handle;
}

int set_read_observer(int handle, void (*observer)(uint32_t bytes)) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return fail(kInvalidHandle);
    file->read_observer = observer;
    return 0;
}

int descriptor_of(int handle) {
    OpenFile* file = file_of(handle);
    if (file == nullptr || file->device) return -1;
    settle_reads_of(slot_of(*file));
    return file->fd.get();
}

void reset_files() {
    write_out_at_end();
    for (int slot = 0; slot < kMaxOpenFiles; ++slot) {
        forget_gathering(slot);
        forget_read_ahead(slot);
        clear_unfinished(slot);
        table.files[slot] = OpenFile{};
    }
    table.line = LineInput{};
}

}  // namespace detail::fs

namespace detail {
void close_all_files() {
    remove_unfinished_files();
    fs::reset_files();
}

namespace {

// Appends `text` to the message being made in `line` (cut at its end).
void append(char* line, size_t& length, size_t capacity, const char* text) {
    while (*text != 0 && length + 1 < capacity)
        line[length++] = *text++;
    line[length] = 0;
}

// "filecaddy: ended by SIGTERM while writing out/A.TQT; the unfinished file
// was removed", written at once (only calls that are safe in a handler).
void tell_removed(int ending_signal, const char* name) {
    char line[PATH_MAX + 160];
    size_t length = 0;
    line[0] = 0;
    // On a terminal the line takes the place of a progress line (and of
    // the ^C the terminal echoed), as the front's own last message does.
    if (isatty(STDERR_FILENO) == 1) append(line, length, sizeof line, "\r\x1b[K");
    append(line, length, sizeof line, program_invocation_short_name);
    append(line, length, sizeof line, ": ended by ");
    const char* abbreviation = sigabbrev_np(ending_signal);
    char number[16] = "signal ";
    if (abbreviation == nullptr) {
        size_t at = 7;
        char digits[8];
        size_t count = 0;
        for (int n = ending_signal; n > 0 && count < sizeof digits; n /= 10)
            digits[count++] = static_cast<char>('0' + n % 10);
        while (count > 0)
            number[at++] = digits[--count];
        number[at] = 0;
    }
    if (abbreviation != nullptr) append(line, length, sizeof line, "SIG");
    append(line, length, sizeof line, abbreviation != nullptr ? abbreviation : number);
    append(line, length, sizeof line, " while writing ");
    append(line, length, sizeof line, name);
    append(line, length, sizeof line, "; the unfinished file was removed\n");
    for (size_t done = 0; done < length;) {
        const ssize_t n = ::write(STDERR_FILENO, line + done, length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void remove_unfinished_files(int ending_signal) {
    for (int slot = 0; slot < fs::kMaxOpenFiles; ++slot) {
        if (fs::unfinished.marked[slot] == 0) continue;
        fs::unfinished.marked[slot] = 0;
        const bool removed = ::unlink(fs::unfinished.paths[slot]) == 0 || errno == ENOENT;
        if (ending_signal != 0 && removed && fs::unfinished.named[slot][0] != 0) {
            tell_removed(ending_signal, fs::unfinished.named[slot]);
        }
    }
}

void keep_finished(int handle) {
    if (fs::file_of(handle) != nullptr) fs::clear_unfinished(fs::slot_of_handle(handle));
}

void name_unfinished(int handle, const char* name) {
    const int slot = fs::slot_of_handle(handle);
    if (fs::file_of(handle) == nullptr || slot < 0) return;
    // Shown as the user gave it, but never as control bytes.
    size_t i = 0;
    for (; name[i] != 0 && i + 1 < PATH_MAX; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        fs::unfinished.named[slot][i] = c < 0x20 || c == 0x7F ? '?' : name[i];
    }
    fs::unfinished.named[slot][i] = 0;
    fs::unfinished.has_name[slot] = true;
}
}  // namespace detail

namespace detail::fs {
namespace {

// Create (3Ch) and create new (5Bh).  The host file is opened at the place
// write_target finds, with no link followed there: a new name is made
// exclusively, and an existing entry is truncated only where it lies inside
// the drive.
int create_file(const char* path, uint8_t attributes, bool must_be_new) {
    if ((attributes & (kVolumeLabel | kDirectory)) != 0) return fail(kAccessDenied);
    std::string device;
    if (device_component(path, &device)) {
        return must_be_new ? fail(kFileExists) : open_device_handle(device);
    }
    Resolved resolved;
    if (int result = resolve(path, Want::kCreate, true, resolved); result < 0) return result;
    if (resolved.parts.empty() || resolved.directory) {
        return fail(must_be_new && resolved.directory ? kFileExists : kAccessDenied);
    }
    if (resolved.exists && must_be_new) return fail(kFileExists);
    if (resolved.exists && read_only_file(resolved)) return fail(kAccessDenied);
    if (free_slot() < 0) return fail(kTooManyOpenFiles);
    if (int result = check_writable(resolved.drive); result < 0) return result;
    std::string real;
    if (!write_target(resolved, real)) return fail(kAccessDenied);
    // An existing file is cut to nothing: what was read ahead of it is gone.
    if (resolved.exists) settle_reads();
    HostFd fd;
    for (;;) {
        int flags =
            O_RDWR | O_CLOEXEC | O_NOFOLLOW | (resolved.exists ? O_TRUNC : O_CREAT | O_EXCL);
        fd = HostFd(::open(real.c_str(), flags, 0666));
        if (fd.get() >= 0) break;
        // A name that appeared since the directory was read (a link planted
        // there, dangling or not) is never followed.
        if (errno == EEXIST || errno == ELOOP)
            return fail(must_be_new ? kFileExists : kAccessDenied);
        if (int result = host_failure(errno, resolved.drive, true, kPathNotFound); result < 0) {
            return result;
        }
    }
    if (!resolved.exists) {
        note_added(resolved.parent, resolved.parts.back(), resolved.dos_name, EntryKind::kFile,
                   false);
    }
    forget_used(resolved.drive);
    int error_number = 0;
    store_attributes(real, attributes | kArchive, error_number);
    int handle = install(fd, resolved.drive, kReadWriteAccess, false, real);
    file_of(handle)->archived = true;
    return handle;
}

}  // namespace
}  // namespace detail::fs

int create(const char* path, uint8_t attributes) {
    return detail::fs::create_file(path, attributes, false);
}

int create_new(const char* path, uint8_t attributes) {
    return detail::fs::create_file(path, attributes, true);
}

int open(const char* path, int mode) {
    namespace fs = detail::fs;
    int access = mode & 7;
    if (access > kReadWriteAccess) return detail::fail(fs::kInvalidAccessCode);
    std::string device;
    if (fs::device_component(path, &device)) return fs::open_device_handle(device);
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kExisting, false, resolved); result < 0) {
        return result;
    }
    if (resolved.directory) return detail::fail(kAccessDenied);
    if (access != kReadOnlyAccess && fs::read_only_file(resolved)) {
        return detail::fail(kAccessDenied);
    }
    if (fs::free_slot() < 0) return detail::fail(kTooManyOpenFiles);
    // A file opened for writing is opened where its links lead, and only
    // inside the drive.
    std::string host = resolved.host;
    if (access != kReadOnlyAccess && !fs::write_target(resolved, host)) {
        return detail::fail(kAccessDenied);
    }
    static constexpr int kHostAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
    bool write_protected = false;
    fs::HostFd fd;
    for (;;) {
        int flags = (write_protected ? O_RDONLY : kHostAccess[access]) | O_CLOEXEC |
                    (access != kReadOnlyAccess ? O_NOFOLLOW : 0);
        fd = fs::HostFd(::open(host.c_str(), flags));
        if (fd.get() >= 0) break;
        // A write-protected medium opens for reading; the first write then
        // raises the write protection, as on a diskette.
        if (errno == EROFS && !write_protected) {
            write_protected = true;
            continue;
        }
        if (int result = fs::host_failure(errno, resolved.drive, false, kFileNotFound);
            result < 0) {
            return result;
        }
    }
    // Other programs may have changed the drive since it was last counted.
    fs::forget_used(resolved.drive);
    return fs::install(fd, resolved.drive, access, write_protected, host);
}

int close(int handle) {
    namespace fs = detail::fs;
    if (handle >= 0 && handle < fs::kFirstFileHandle) return 0;
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    const int slot = fs::slot_of_handle(handle);
    fs::clear_unfinished(slot);
    fs::forget_read_ahead(slot);
    // What waits to be written goes out first; the handle is freed all the
    // same when that fails, and the close tells the failure.
    int written = 0;
    try {
        written = fs::settle_writes_of(slot);
    } catch (...) {
        fs::forget_gathering(slot);
        *file = fs::OpenFile{};
        throw;
    }
    // The handle is free before the device has its say, which may raise a
    // critical error (and leave through the handler's exception).
    std::unique_ptr<detail::Device> device = std::move(file->device);
    *file = fs::OpenFile{};
    const int closed = device ? device->close() : 0;
    return written < 0 ? written : closed;
}

int mark_unfinished(int handle) {
    namespace fs = detail::fs;
    if (handle >= 0 && handle < fs::kFirstFileHandle) return 0;
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    if (file->device || file->host.size() >= PATH_MAX) return 0;
    int slot = fs::slot_of_handle(handle);
    std::memcpy(fs::unfinished.paths[slot], file->host.c_str(), file->host.size() + 1);
    fs::unfinished.marked[slot] = 1;
    file->unfinished = true;
    return 0;
}

int abandon(int handle) {
    namespace fs = detail::fs;
    if (handle >= 0 && handle < fs::kFirstFileHandle) return 0;
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    bool remove = file->unfinished;
    std::string host = file->host;
    int drive = file->drive;
    // The bytes of a file that goes need not be written first.
    if (remove) fs::forget_gathering(fs::slot_of_handle(handle));
    close(handle);
    if (!remove) return 0;
    // Nothing is asked of the user here: the command that held the file is
    // already being given up, and a file that cannot go stays as it is.
    if (::unlink(host.c_str()) == 0) {
        fs::forget_listing(host.substr(0, host.rfind('/')));
        fs::forget_used(drive);
    }
    return 0;
}

int32_t read(int handle, void* buffer, uint32_t count) {
    namespace fs = detail::fs;
    auto* bytes = static_cast<uint8_t*>(buffer);
    count = std::min<uint32_t>(count, 0x7FFFFFFF);
    if (handle >= 0 && handle < fs::kFirstFileHandle) {
        return handle < fs::kStandardAux ? fs::read_keyboard(bytes, count) : 0;
    }
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    if (file->device) return file->device->read(bytes, count);
    int32_t got = fs::read_file(*file, bytes, count);
    if (got > 0 && file->read_observer != nullptr) file->read_observer(static_cast<uint32_t>(got));
    return got;
}

int32_t write(int handle, const void* buffer, uint32_t count) {
    namespace fs = detail::fs;
    auto* bytes = static_cast<const uint8_t*>(buffer);
    count = std::min<uint32_t>(count, 0x7FFFFFFF);
    if (handle >= 0 && handle < fs::kFirstFileHandle) {
        if (handle == fs::kStandardAux) return static_cast<int32_t>(count);
        detail::Device* printer =
            handle == fs::kStandardPrinter ? &detail::standard_printer() : nullptr;
        return fs::write_translated(bytes, count, printer);
    }
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    if (file->device) return file->device->write(bytes, count);
    return fs::write_file(*file, bytes, count);
}

int64_t seek(int handle, int32_t offset, int origin) {
    namespace fs = detail::fs;
    if (origin < kFromStart || origin > kFromEnd) return detail::fail(fs::kInvalidFunction);
    if (handle >= 0 && handle < fs::kFirstFileHandle) return 0;
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    if (file->device) return 0;
    const int slot = fs::slot_of_handle(handle);
    // Positions are 32 bits: an offset from the start is unsigned, the others
    // are signed and wrap around as DOS's do.
    auto land = [&](int64_t base) {
        return origin == kFromStart ? static_cast<uint32_t>(offset)
                                    : static_cast<uint32_t>(base + offset);
    };
    // A seek to where the gathered writes go on (the end of the file, where
    // the next member of a library goes) leaves them gathering.
    if (uint64_t here, size; fs::gathered_place(slot, here, size)) {
        const uint32_t position = land(static_cast<int64_t>(origin == kFromEnd ? size : here));
        if (position == here) return position;
    }
    if (int result = fs::settle_writes_for(slot, file->fd.get()); result < 0) return result;
    int64_t base = 0;
    if (uint64_t place; origin == kFromCurrent && fs::read_ahead_place(slot, place)) {
        base = static_cast<int64_t>(place);
    } else if (origin == kFromCurrent) {
        base = lseek(file->fd.get(), 0, SEEK_CUR);
    } else if (origin == kFromEnd) {
        struct stat st;
        base = fstat(file->fd.get(), &st) == 0 ? st.st_size : 0;
    }
    const uint32_t position = land(base);
    if (fs::seek_ahead(slot, position)) return position;
    if (lseek(file->fd.get(), static_cast<off_t>(position), SEEK_SET) < 0) {
        return detail::fail(kAccessDenied);
    }
    return position;
}

int expect_writes(int handle, uint32_t count) {
    namespace fs = detail::fs;
    if (handle >= 0 && handle < fs::kFirstFileHandle) return 0;
    fs::OpenFile* file = fs::file_of(handle);
    if (file == nullptr) return detail::fail(kInvalidHandle);
    // A drive with a capacity of its own gathers nothing: room set aside
    // there would count as used before a byte of it is written.
    if (fs::Drive* drive = fs::mapped_drive(file->drive);
        file->device || (drive != nullptr && drive->has_capacity)) {
        return 0;
    }
    const int slot = fs::slot_of_handle(handle);
    uint64_t here = 0;
    if (uint64_t size; !fs::gathered_place(slot, here, size)) {
        fs::settle_reads_of(slot);
        const off_t position = lseek(file->fd.get(), 0, SEEK_CUR);
        if (position < 0) return 0;
        here = static_cast<uint64_t>(position);
    }
    fs::expect_end(slot, here + count);
    return 0;
}

int64_t copy_data(int from_handle, int to_handle) {
    namespace fs = detail::fs;
    fs::OpenFile* source = fs::file_of(from_handle);
    fs::OpenFile* target = fs::file_of(to_handle);
    if (source == nullptr || target == nullptr) return detail::fail(kInvalidHandle);
    return fs::copy_between(*source, *target);
}

int delete_file(const char* path) {
    namespace fs = detail::fs;
    if (fs::device_component(path, nullptr)) return detail::fail(kAccessDenied);
    fs::Resolved resolved;
    if (int result = fs::resolve(path, fs::Want::kExisting, true, resolved); result < 0) {
        return result;
    }
    if (resolved.directory) return detail::fail(kAccessDenied);
    // Read-only guards a file's contents; removing a link to it leaves them.
    if (!resolved.link && fs::read_only_file(resolved)) return detail::fail(kAccessDenied);
    if (int result = fs::check_writable(resolved.drive); result < 0) return result;
    if (!fs::entry_place_in_drive(resolved)) return detail::fail(kAccessDenied);
    // unlink removes a link itself, never what it points to.
    if (int result = fs::until_done([&] { return ::unlink(resolved.host.c_str()) == 0; },
                                    resolved.drive, true, kFileNotFound);
        result < 0) {
        return result;
    }
    fs::note_removed(resolved.parent, resolved.parts.back());
    fs::forget_used(resolved.drive);
    return 0;
}

int rename(const char* from, const char* to) {
    namespace fs = detail::fs;
    if (fs::device_component(from, nullptr) || fs::device_component(to, nullptr)) {
        return detail::fail(kAccessDenied);
    }
    fs::Resolved source;
    if (int result = fs::resolve(from, fs::Want::kExisting, true, source); result < 0) {
        return result;
    }
    fs::Resolved target;
    if (int result = fs::resolve(to, fs::Want::kCreate, true, target); result < 0) return result;
    if (source.drive != target.drive) return detail::fail(kNotSameDevice);
    if (source.parts.empty() || target.parts.empty() || target.exists) {
        return detail::fail(kAccessDenied);
    }
    if (int result = fs::check_writable(source.drive); result < 0) return result;
    if (!fs::entry_place_in_drive(source) || !fs::entry_place_in_drive(target)) {
        return detail::fail(kAccessDenied);
    }
    for (;;) {
        // DOS never replaces the target; the host would, so it is told not to.
        int done = ::renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, target.host.c_str(),
                               RENAME_NOREPLACE);
        if (done != 0 && errno == EINVAL) {
            struct stat st;
            if (lstat(target.host.c_str(), &st) == 0) return detail::fail(kAccessDenied);
            done = ::rename(source.host.c_str(), target.host.c_str());
        }
        if (done == 0) break;
        if (int result = fs::host_failure(errno, source.drive, true, kFileNotFound); result < 0) {
            return result;
        }
    }
    fs::note_removed(source.parent, source.parts.back());
    fs::note_added(target.parent, target.parts.back(), target.dos_name,
                   source.directory ? fs::EntryKind::kDirectory : fs::EntryKind::kFile,
                   source.link);
    return 0;
}

}  // namespace dos
