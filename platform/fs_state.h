// fs_state.h -- how the file-system files of the layer (drives, names, paths,
// attributes, files, directories, search, critical, clock, environment)
// reach each other.
#pragma once

#ifndef DOS_PLATFORM_INTERNAL
#error "fs_state.h belongs to the DOS services layer; program code includes platform/include/ only"
#endif

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace dos::detail::fs {

constexpr int kDriveCount = 26;
// File handles: the first after the standard handles, and how many may be
// open at once.
constexpr int kFirstFileHandle = 5;
constexpr int kMaxOpenFiles = 20;
// The longest path DOS takes after the drive.
constexpr size_t kMaxPathLength = 64;
// DOS error codes beyond those dos.h names.
constexpr int kInvalidAccessCode = 12;

// ---- drives.cpp

struct Drive {
    bool mapped = false;
    std::string root;  // host directory without a trailing '/'; "" is the host root
    bool read_only = false;
    bool has_capacity = false;
    uint64_t capacity_bytes = 0;
    std::string label;                 // volume label in DOS bytes, "" when none
    std::vector<std::string> current;  // host names from the root to the current directory
    // Bytes the files under the root use (size=), kept while only our
    // writes change them.
    bool used_known = false;
    uint64_t used = 0;
    // The root with every link followed, and the directory it was found to
    // be, as real_root() last found them.
    std::string real_root;
    bool real_root_known = false;
    dev_t real_device = 0;
    ino_t real_inode = 0;
};

struct FileSystemState {
    Drive drives[kDriveCount];
    int current_drive = 2;
    int last_error = 0;
};
FileSystemState& state();

// The drive `drive` (0 = A) when it is mapped, else nullptr.
Drive* mapped_drive(int drive);
// Host path of `parts` (the first `count` of them) under the drive's root.
std::string host_join(const Drive& drive, const std::vector<std::string>& parts, size_t count);
inline std::string host_join(const Drive& drive, const std::vector<std::string>& parts) {
    return host_join(drive, parts, parts.size());
}
// The drive's host directory with every link followed ("" when it cannot
// be had; "/" for the host root).  Kept from one call to the next while the
// root and the path kept both still lead to the directory it was found to
// be; with `again`, found anew.
std::string real_root(Drive& drive, bool again = false);
// The mapped drive whose host directory, links followed, holds the real
// host path `real_path` most deeply (0 = A), with the host names from that
// directory down to it in `parts`; -1 when no drive holds it.
int drive_holding(const std::string& real_path, std::vector<std::string>& parts);
// Bytes used by the files under the drive's root (for size=): counted once,
// then kept up to date by the writes (add_used) until forget_used.
uint64_t used_bytes(Drive& drive);
void add_used(Drive& drive, uint64_t bytes);
void forget_used(int drive);

// ---- names.cpp

// A DOS name as "NAME.EXT" (or "NAME"), NUL-terminated.
using DosName = char[13];

// Makes the DOS form of one path component typed by a program: upper case,
// each part cut to 8 and 3 characters as DOS does.  False when the component
// holds a character DOS refuses ('?' and '*' are allowed with `wildcards`).
bool component_to_dos(std::string_view component, DosName out, bool wildcards);
// The 11-byte blank-padded form of a DOS name or pattern ('*' filled with '?').
void to_fcb(const char* dos_name, char fcb[11]);
bool fcb_matches(const char pattern[11], const char name[11]);
// The host name that DOS name bytes (code page 437) become.
std::string host_name_of(const char* dos_name);
// Whether the last component of a DOS path names a device; its plain name
// ("PRN") goes to `device` when it does.
bool device_component(const char* path, std::string* device);
// The DOS name a host name shows as itself: a valid 8.3 name once
// upper-cased, every character in code page 437, and no device's name.
// False when it needs an alias.  `scratch` is working space.
bool natural_name(std::string_view host_name, DosName out, std::string& scratch);
// What the aliases of a host name are made of: up to six valid characters
// of its base and three of its last extension, upper-cased, leading dots
// left out ("long name.text" gives LONGNA and TEX).
struct AliasStem {
    char base[7];
    char extension[4];
};
void alias_stem(std::string_view host_name, AliasStem& out, std::string& scratch);
// The alias of a stem with `number`: BASE~N.EXT, the base cut so that the
// name part stays within 8 characters.
void make_alias(const AliasStem& stem, uint32_t number, DosName out);

// ---- listings.cpp

enum class EntryKind : uint8_t { kFile, kDirectory };

struct NameEntry {
    uint32_t host_offset;  // where its host name starts in Listing::host_bytes
    DosName dos_name;
    EntryKind kind;
    bool link;
    bool alias;  // the DOS name is an alias, not the host name itself
    bool gone;   // removed by the layer: still in the two orders until they are tidied
};

// The DOS names of one host directory.  Entries that have gone stay in
// `entries` until the directory is read again; in the two orders they stay
// marked `gone` until enough have gone to tidy the orders in one pass (taking
// each out at once would move the rest of an order every time).
struct Listing {
    std::string host_bytes;          // every host name, each ended by a NUL
    std::vector<NameEntry> entries;  // in reading order
    std::vector<uint32_t> by_dos;    // the entries, in DOS name byte order
    std::vector<uint32_t> by_host;   // the same, in host name byte order
    uint32_t gone = 0;               // entries marked gone in the orders
    uint32_t unlisted = 0;           // host entries not listed (FIFOs, dangling links, ...)

    const char* host_name(const NameEntry& entry) const {
        return host_bytes.data() + entry.host_offset;
    }
};

// Whether a directory entry is listed, and as what: a file or directory, a
// link to one (shown as what it points to).  Sockets, FIFOs, device nodes and
// dangling links are not.  `d_type` is the type the host's directory read
// gave (DT_UNKNOWN when it gave none); `dir_fd` the directory.
bool listed_kind(int dir_fd, const char* name, unsigned char d_type, EntryKind& kind, bool& link);
// The listing of a host directory.  Names once given stay with their host
// names for the whole run; a listing is read again when the directory has
// changed behind the layer's back.  nullptr with `error_number` set when
// the directory cannot be read.
std::shared_ptr<const Listing> list_directory(const std::string& host_dir, int& error_number);
// The same for a directory the caller holds open at `fd`, whose status is
// `st`: read from there when it must be read.
std::shared_ptr<const Listing> list_open_directory(int fd, const std::string& host_dir,
                                                   const struct stat& st, int& error_number);
const NameEntry* find_dos_name(const Listing& listing, const char* dos_name);
const NameEntry* find_host_name(const Listing& listing, std::string_view host_name);
// Keep the listing of a directory in step with a change the layer itself
// has just made there: an entry added under its own (natural) DOS name, or
// one removed.
void note_added(const std::string& host_dir, std::string_view host_name, const char* dos_name,
                EntryKind kind, bool link);
void note_removed(const std::string& host_dir, std::string_view host_name);
// Reads a directory again at its next use (its names stay as given).
void forget_listing(const std::string& host_dir);
// Forgets every directory and every name given (a new start of the layer).
void forget_all_listings();
// The host's real-time clock in nanoseconds, as the listings read it to
// tell whether a directory's times can still hide a change: a test puts a
// clock of its own in its place (nullptr gives the host's back).
void set_listing_clock(int64_t (*now_ns)());

// ---- paths.cpp

enum class Want {
    kExisting,   // an existing file or directory
    kCreate,     // an existing entry, or a new name in an existing directory
    kDirectory,  // an existing directory (a trailing '\' is allowed)
};

struct Resolved {
    int drive = 0;
    std::vector<std::string> parts;  // host names from the drive root
    std::string host;                // full host path
    std::string parent;              // host directory that holds the entry
    DosName dos_name = {};           // DOS name of the last component ("" for the root)
    bool exists = false;
    bool directory = false;
    bool link = false;
};

// Resolves a DOS path.  Raises critical error 2 while the drive's host
// directory is missing.  0, or the negative result the caller returns
// (already recorded).
int resolve(const char* path, Want want, bool writing, Resolved& out);

// The DOS path below the drive ("SUB\LONGNA~1", "" for the root) of the
// host names `parts` under a drive's host directory, each under the DOS name
// its directory lists it by.  Unless `lenient`, false when one can no longer
// be found; with it such a name shows upper-cased (a removed medium keeps its
// path).
bool dos_path_of(const Drive& drive, const std::vector<std::string>& parts, bool lenient,
                 std::string& out);

// Where a write to a resolved entry lands on the host: the entry with every
// link followed, or for a new name the directory that will hold it followed
// the same way.  False when that place lies outside the drive's host
// directory (a link planted to a file elsewhere), or cannot be told; such a
// write is refused.
bool write_target(const Resolved& resolved, std::string& real);
// Whether a resolved directory itself, every link followed, is the drive's
// root or lies in it: only there are its entries removed.
bool directory_in_drive(const Resolved& resolved);
// Whether the directory that holds a resolved entry, every link followed,
// lies in the drive's host directory: only there is an entry made, removed
// or renamed (the entry itself may be a link; it is never followed).
bool entry_place_in_drive(const Resolved& resolved);

// ---- walk_target.cpp

// Whether the directory open at `fd` (status `st`) is on one of the host's
// pseudo file systems (proc, sysfs, devtmpfs and the like).
bool pseudo_file_system_at(int fd, const struct stat& st);

// ---- tree_walk.cpp

// Closes every walk handle (a new start of the layer).
void reset_walks();

// ---- critical.cpp

// Raises a critical error on a drive: 0 when the call should try again, else
// the negative result of the call (error 83, recorded).
int critical_on_drive(int code, int drive, bool writing);
// Raises write protection while the drive is `ro`: 0 when writable.
int check_writable(int drive);
// Maps a host errno to the DOS result: the critical errors (EROFS, EIO, a
// missing drive) are raised and give 0 for Retry; the rest become the DOS
// error code (`not_found` for ENOENT), recorded.
int host_failure(int error_number, int drive, bool writing, int not_found);
// Forgets the handlers.
void reset_handlers();
// Runs a host call (true when it worked, errno set when not) until it works
// or host_failure gives the DOS result: 0, or that negative result.
template <typename HostCall>
int until_done(HostCall&& call, int drive, bool writing, int not_found) {
    for (;;) {
        if (call()) return 0;
        if (int result = host_failure(errno, drive, writing, not_found); result < 0) return result;
    }
}

// ---- attributes.cpp

// The DOS attribute bits of a host entry.
uint8_t attributes_of(const std::string& host, const struct stat& st, std::string_view host_name);
// Stores DOS bits on a host entry; false when the host refuses.
bool store_attributes(const std::string& host, uint8_t attributes, int& error_number);
// Sets the archive bit of a file (after a write).
void mark_archive(const std::string& host);
// Gives the file open at `to_fd` the DOS bits that `from` keeps, with the
// archive bit set as a write sets it; nothing when `from` keeps none (its
// bits then come from its mode and name, which the caller carries over).
void carry_attributes(const std::string& from, int to_fd);
// DOS packed time and date of a host time (local), clamped to 1980..2107.
void pack_time(const struct timespec& when, uint16_t& time, uint16_t& date);
uint32_t dos_size(const struct stat& st);
// What the layer uses of a host statx result, as a stat result.
struct stat stat_of(const struct statx& sx);
FileIdentity identity_of(const struct statx& sx);

// ---- files.cpp

// Gives a host descriptor (open for reading and writing) a DOS handle, which
// owns it from then on; its writes leave the DOS attributes alone.  The
// handle, or -4 (recorded, the descriptor closed) when all are taken.
int adopt_descriptor(int fd, int drive, const std::string& host);
// Calls `observer` after every read of `handle` that gave bytes: 0 or -6.
int set_read_observer(int handle, void (*observer)(uint32_t bytes));
// The host descriptor behind a file handle; -1 for a device, a standard
// handle or a handle that is not open.
int descriptor_of(int handle);

// ---- write_behind.cpp

// Gathers up to `count` bytes written to the file open in `slot` (host
// descriptor `fd` on `drive`) to be written out later in larger pieces.
// Returns how many it took: the caller writes the rest through at once,
// which tells how much of it fits; or the negative DOS result when writing
// out what waited failed.  Room for what it takes is set aside on the host
// first, so that the bytes cannot meet a full disk later.
int32_t gather_write(int slot, int fd, int drive, const uint8_t* bytes, uint32_t count);
// Writes out whatever waits: 0, or the negative DOS result of the failure
// (a write fault, raised as a critical error; Fail gives the bytes up).
int settle_writes();
// The same when the bytes waiting are those of `slot`.
int settle_writes_of(int slot);
// The same before a read, seek or write through `slot` (descriptor `fd`):
// when its file is the one whose bytes wait.
int settle_writes_for(int slot, int fd);
// The slot of a file handle (handles of files start at 5).
inline int slot_of_handle(int handle) {
    return handle - kFirstFileHandle;
}
// Gives up what `slot` has waiting (its file goes), and forgets what was
// learnt of its file.
void forget_gathering(int slot);
// Writes out what waits, for the end of the program (a signal handler may
// call it).
void write_out_at_end();
// The program means to write the file open in `slot` up to host offset
// `end`: its gathering sets room aside ahead of the bytes up to there.  The
// furthest end said counts.
void expect_end(int slot, uint64_t end);
// Bytes `from` to `to` of the file of `slot` (host descriptor `fd`) were
// written by the host itself (a copy inside the host): a file to reach the
// disk early hands them over as gathered pieces are.
void wrote_through(int slot, int fd, off_t from, off_t to);
// Whether the file of `slot` is to reach the disk early (write_back_early).
bool writes_back_early(int slot);
// The file of `slot` is to reach the disk before it is put to use (a
// replacement, synced before it takes the old file's place): the pieces
// gathered for it are handed to the disk as they are written out, so that
// the wait for the disk at the end is short.
void write_back_early(int slot);
// Where the program stands in the file of `slot` and how long the file is
// for it, when its bytes are being gathered: a seek that lands there goes
// on gathering.  False when `slot` is not gathering.
bool gathered_place(int slot, uint64_t& position, uint64_t& size);

// Gives back whatever room the host set aside for the file on `fd` past its
// end, room having been asked for up to `asked_end`.
void give_back_room(int fd, off_t asked_end);
// Whether the file open on host descriptor `fd` lives in memory (tmpfs,
// ramfs): there a host read or write costs little more than the copy the
// layer's buffers would add, and a block of kDirectInMemory bytes or more
// goes to the host as it is, neither read ahead nor gathered.
bool held_in_memory(int fd);
constexpr uint32_t kDirectInMemory = 16 * 1024;

// ---- read_ahead.cpp

// Reads up to `count` bytes for `slot` (host descriptor `fd`) from what the
// layer has read ahead of it, reading ahead first when the handle has read
// straight on long enough.  Returns how many it gave: the caller reads the
// rest from the host itself (the descriptor then stands where the program
// does), unless `ended` tells that the file has ended.
uint32_t read_ahead(int slot, int fd, uint8_t* bytes, uint32_t count, bool& ended);
// Counts bytes that `slot` read from the host itself.
void note_read(int slot, uint32_t got);
// Where the program stands in the file of `slot`, when it reads ahead.
bool read_ahead_place(int slot, uint64_t& place);
// A seek of `slot` to `target`: true when it lands within what was read
// ahead, and the host need not be asked; else the caller moves the
// descriptor.
bool seek_ahead(int slot, uint64_t target);
// Before a write through `slot` (descriptor `fd`): what was read ahead of
// its file is given up, and the descriptor of the handle that read it put
// back where that program stands.
void settle_reads_for_write(int slot, int fd);
// The same for the reads of one slot (before its descriptor is used
// otherwise), and for every slot (before a key wait or a child program).
void settle_reads_of(int slot);
void settle_reads();
// Forgets what was read and learnt for `slot` (its handle is closed or new).
void forget_read_ahead(int slot);

// ---- files.cpp, search.cpp, clock.cpp, environment.cpp

void reset_files();
void reset_searches();
// faults.cpp: every host read and write of a file goes through these, which
// play the failures that DOSFAULT plans (none unless a test asks).
void init_faults();
ssize_t file_read(int fd, void* buffer, size_t count);
ssize_t file_write(int fd, const void* buffer, size_t count);
// The same for the layer's gathered writes: writing out gathered bytes at
// `offset` (DOSFAULT's `flush` steps) and setting room aside for them
// (`reserve` steps; 0, or -1 with errno).  While the plan has `write` steps
// nothing is gathered, so that they count the program's own writes.
ssize_t planned_flush(int fd, const void* buffer, size_t count, off_t offset);
int planned_reserve(int fd, off_t offset, off_t length);
// Opens `path` (relative) below the directory `root_fd` as openat2 does with
// RESOLVE_BENEATH: the kernel refuses every way out of it (`..` above it,
// an absolute link, a link that leads out: EXDEV or ELOOP; ENOSYS on a
// kernel without openat2; EPERM where a system-call filter forbids it).
// DOSFAULT's `beneath` steps make it fail so.
int planned_open_beneath(int root_fd, const char* path, int flags);
// renameat2 from the current directory (DOSFAULT's `rename` steps).
int planned_rename(const char* from, const char* to, unsigned flags);
// The host's copy of bytes from one descriptor to another, from where each
// stands (DOSFAULT's `copy` steps; `short` copies half of what was asked).
ssize_t planned_copy_range(int from_fd, int to_fd, size_t count);
bool write_faults_planned();
// Whether the plan has steps for reads, writes, flushes or reservations:
// nothing is then copied inside the host, so that they count what they did.
bool data_faults_planned();
// Whether the plan has `read` steps: nothing is then read ahead.
bool read_faults_planned();
void init_clock();
void init_environment();

}  // namespace dos::detail::fs
