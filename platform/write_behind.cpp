// write_behind.cpp -- the layer's write buffer: consecutive writes to one
// regular file are gathered and handed to the host in large writes.
//
// The programs write their files in the blocks their designs fix (10,000
// bytes for the squeeze codec, about 20,000 for KONVA); a host file system
// pays for each write call and each partly written page, so that moving a
// file in such blocks costs several times what it costs in large ones.  As
// DOS's own buffers did, the layer keeps what a program writes and writes it
// out when the buffer is full, or before anything could look at the file.
//
// What a write returns keeps its meaning: the host is first asked to set
// aside room on its disk for the bytes gathered (fallocate, beyond the
// file's end only), and a write the host cannot promise room for is written
// through at once, so that a full disk is still told by the count of the
// write that meets it.  A program that has said how much it will write
// (dos::expect_writes: a copy knows its source's size) gets room for it
// megabyte by megabyte, never beyond what it said; otherwise room is set
// aside for the piece being gathered.
// Should the host refuse room for the whole, the file goes on as if nothing
// had been said.  Room set aside past the end is given back when the
// gathering ends, so that a file never keeps more than was written.  What
// can still fail afterwards is the disk itself (an I/O error); that is
// raised as the critical error of the call that writes the bytes out, as
// DOS raised a write fault found while it emptied its buffers.
//
// A write as large as the buffer is handed to the host as it is.  The bytes
// waiting are written out when the buffer is full, before any other file is
// gathered, before any call that names a path, reads, closes or gives the
// file to the host, before a seek that moves the file elsewhere than where
// the writes go on, before the program waits for a key or starts another
// program, and when it ends (also by a signal).
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/fs_state.h"

namespace dos::detail::fs {
namespace {

constexpr uint32_t kGatherBytes = 256 * 1024;
// Gathering starts once a handle has written this much through: setting
// room aside costs the host more than a few small writes do, so that a small
// file is written as it comes.
constexpr uint32_t kGatherAfter = 128 * 1024;
// Room for what a program said it will write is set aside in steps of this
// size, each shortly before the bytes fill it: on a file system in memory,
// pages set aside far ahead are cold again when the bytes reach them (a copy
// of 256 MiB on tmpfs took 8% longer with all of its room set aside at once).
constexpr uint64_t kReserveStep = 1024 * 1024;
constexpr int8_t kInMemory = 1;
constexpr int8_t kOnDisk = 2;
// A file synced when complete is handed to the disk in steps of this size.
// Each hand-over costs the host a pass over the file's block map; on ext4 a
// copy of 256 MiB handed over per 256 KiB piece took 25% longer than `cp`,
// handed over per 4 MiB as long as `cp`, whose data the kernel writes later.
constexpr off_t kWriteBackStep = 4 * 1024 * 1024;

struct WriteBehind {
    // The file whose bytes wait: its slot (-1 for none) and host descriptor.
    volatile sig_atomic_t slot = -1;
    volatile int fd = -1;
    int drive = -1;
    dev_t device = 0;
    ino_t inode = 0;
    // Host offset of the first waiting byte, and how many wait.  A signal
    // handler may write them out at any moment: `length` grows only once
    // the bytes are in.
    volatile off_t start = 0;
    volatile uint32_t length = 0;
    // The host file's size when the gathering began, how far the host has
    // set room aside for it (0: nothing set aside), and how far it was asked
    // to (a host that refuses may have set some aside all the same).
    uint64_t host_size = 0;
    volatile off_t reserved_end = 0;
    volatile off_t asked_end = 0;
    // The largest file the process may write (its file-size limit), which
    // setting room aside does not check.
    uint64_t size_limit = 0;
    // Slots whose file is not gathered (not a regular file, or its host
    // could not tell where it stands): written through until the slot is
    // used again.
    bool written_through[kMaxOpenFiles] = {};
    // Slots whose file is synced when complete: what goes out is handed to
    // the disk as it goes, a few megabytes at a time, so that little is left
    // for the sync.  Each slot's bytes written out but not yet handed over
    // run from `back_from` to `back_to`.
    bool early_write_back[kMaxOpenFiles] = {};
    off_t back_from[kMaxOpenFiles] = {};
    off_t back_to[kMaxOpenFiles] = {};
    // Bytes each slot has written through before its gathering starts.
    uint32_t written_first[kMaxOpenFiles] = {};
    // Whether each slot's file lives in memory (kInMemory, kOnDisk), or 0
    // until asked.
    int8_t in_memory[kMaxOpenFiles] = {};
    // How far each slot's program has said it will write (0: not said), and
    // whether the host has refused room for that once (it is not asked again).
    uint64_t expected_end[kMaxOpenFiles] = {};
    bool expectation_refused[kMaxOpenFiles] = {};
    // Set while the failure of a write-out is raised as a critical error:
    // whatever the question does meanwhile (its key wait settles what waits)
    // leaves those bytes to the answer.
    bool asking = false;
    // What host file each slot reads, asked once: a read of the file whose
    // bytes wait must find them written.
    struct Identity {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
    } identities[kMaxOpenFiles];
    alignas(64) uint8_t bytes[kGatherBytes];
};
WriteBehind gathered;

// Hands bytes `from` to `to` just written out by `slot` to the disk once a
// step of them is together (a piece that does not follow the ones before
// sends those first).  It is only a head start: the sync that completes the
// file writes whatever is still left.
void write_back(int slot, int fd, off_t from, off_t to) {
    if (gathered.back_to[slot] != from) {
        if (gathered.back_to[slot] > gathered.back_from[slot]) {
            sync_file_range(fd, gathered.back_from[slot],
                            gathered.back_to[slot] - gathered.back_from[slot],
                            SYNC_FILE_RANGE_WRITE);
        }
        gathered.back_from[slot] = from;
    }
    gathered.back_to[slot] = to;
    if (to - gathered.back_from[slot] >= kWriteBackStep) {
        sync_file_range(fd, gathered.back_from[slot], to - gathered.back_from[slot],
                        SYNC_FILE_RANGE_WRITE);
        gathered.back_from[slot] = to;
    }
}

// Writes the waiting bytes at their place; false with errno set when the
// host failed.  The same bytes written twice (by a signal arriving in the
// middle) land on the same place.
bool write_out() {
    uint32_t done = 0;
    while (done < gathered.length) {
        ssize_t n = planned_flush(gathered.fd, gathered.bytes + done, gathered.length - done,
                                  gathered.start + static_cast<off_t>(done));
        if (n > 0) {
            if (gathered.early_write_back[gathered.slot]) {
                const off_t from = gathered.start + static_cast<off_t>(done);
                write_back(gathered.slot, gathered.fd, from, from + n);
            }
            done += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        return false;
    }
    return true;
}

// Gives back the room set aside past the file's end.
void release_room() {
    if (gathered.asked_end == 0) return;
    give_back_room(gathered.fd, gathered.asked_end);
    gathered.reserved_end = 0;
    gathered.asked_end = 0;
}

// Asks the host to set room aside from `from` to `until`.
bool set_room_aside(uint64_t from, uint64_t until) {
    if (static_cast<off_t>(until) > gathered.asked_end)
        gathered.asked_end = static_cast<off_t>(until);
    if (planned_reserve(gathered.fd, static_cast<off_t>(from), static_cast<off_t>(until - from)) !=
        0) {
        return false;
    }
    gathered.reserved_end = static_cast<off_t>(until);
    return true;
}

// Ends the gathering, with nothing waiting: the descriptor stands after the
// bytes written, as if they had been written one call at a time.
void end_gathering() {
    lseek(gathered.fd, gathered.start, SEEK_SET);
    release_room();
    gathered.length = 0;
    gathered.slot = -1;
    gathered.fd = -1;
}

// Writes out what waits and goes on gathering after it: 0, or the negative
// result of the failure (the gathering ended, its bytes given up).  A failure
// is the critical error of a write; Retry writes the bytes again.  Should the
// critical-error handler leave by an exception, the bytes are given up too,
// so that closing the file afterwards does not raise the error again.
int flush_gathered() {
    struct GiveUpOnUnwind {
        bool armed = true;
        ~GiveUpOnUnwind() {
            if (!armed) return;
            gathered.length = 0;
            end_gathering();
        }
    } give_up;
    struct Asking {
        Asking() { gathered.asking = true; }
        ~Asking() { gathered.asking = false; }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;
    };
    while (!write_out()) {
        // Room was set aside: what still fails is the disk.
        int error_number = errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? EIO : errno;
        int result = 0;
        {
            Asking asking;
            result = host_failure(error_number, gathered.drive, true, kAccessDenied);
        }
        if (result < 0) return result;
    }
    give_up.armed = false;
    // The count goes first: a signal handler that comes between the two
    // finds nothing waiting, where the other order would have it write the
    // same bytes again after themselves.
    const uint32_t written = gathered.length;
    gathered.length = 0;
    gathered.start = gathered.start + static_cast<off_t>(written);
    return 0;
}

// Sets room aside for the waiting bytes and `more` after them; false when
// the host will not promise it.
bool reserve(uint32_t more) {
    const uint64_t end = static_cast<uint64_t>(gathered.start) + gathered.length + more;
    if (end > gathered.size_limit) return false;
    const uint64_t from =
        std::max<uint64_t>(gathered.host_size, static_cast<uint64_t>(gathered.reserved_end));
    if (end <= from) return true;
    uint64_t& expected = gathered.expected_end[gathered.slot];
    if (expected >= end) {
        const uint64_t step = std::max(end, from + kReserveStep);
        if (set_room_aside(from, std::min({expected, step, gathered.size_limit}))) return true;
        // The bytes waiting go out and the write goes through; whatever the
        // host set aside of the whole is given back as the gathering ends,
        // and it is not asked for the whole again.
        expected = 0;
        gathered.expectation_refused[gathered.slot] = true;
        return false;
    }
    // The room of the piece being gathered.
    const uint64_t ahead =
        std::min(static_cast<uint64_t>(gathered.start) + kGatherBytes, gathered.size_limit);
    for (uint64_t until : {ahead, end}) {
        if (set_room_aside(from, until)) return true;
        if (errno == EOPNOTSUPP || errno == ENOSYS) break;
    }
    return false;
}

// Starts gathering the writes of `slot`; false when its file is not one to
// gather: not a regular file, or standing past its end (the gap would be a
// hole the host has set no room aside for).
bool begin(int slot, int fd, int drive) {
    struct stat st;
    rlimit limit;
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || position > st.st_size ||
        getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return false;
    }
    gathered.size_limit = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur;
    gathered.fd = fd;
    gathered.drive = drive;
    gathered.device = st.st_dev;
    gathered.inode = st.st_ino;
    gathered.start = position;
    gathered.length = 0;
    gathered.host_size = static_cast<uint64_t>(st.st_size);
    gathered.reserved_end = 0;
    gathered.asked_end = 0;
    gathered.slot = slot;
    return true;
}

}  // namespace

void give_back_room(int fd, off_t asked_end) {
    struct stat st;
    if (fstat(fd, &st) == 0 && asked_end > st.st_size) {
        int ignored = ftruncate(fd, st.st_size);
        (void)ignored;
    }
}

bool held_in_memory(int fd) {
    struct statfs info;
    return fstatfs(fd, &info) == 0 && (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

int settle_writes() {
    if (gathered.slot < 0 || gathered.asking) return 0;
    int result = flush_gathered();
    if (gathered.slot >= 0) end_gathering();
    return result;
}

int settle_writes_of(int slot) {
    return gathered.slot == slot ? settle_writes() : 0;
}

int settle_writes_for(int slot, int fd) {
    if (gathered.slot < 0) return 0;
    if (gathered.slot == slot) return settle_writes();
    WriteBehind::Identity& identity = gathered.identities[slot];
    if (!identity.known) {
        struct stat st;
        if (fstat(fd, &st) != 0) return settle_writes();
        identity = {true, st.st_dev, st.st_ino};
    }
    if (identity.device == gathered.device && identity.inode == gathered.inode) {
        return settle_writes();
    }
    return 0;
}

int32_t gather_write(int slot, int fd, int drive, const uint8_t* bytes, uint32_t count) {
    if (gathered.written_through[slot] || count == 0 || count >= kGatherBytes ||
        write_faults_planned()) {
        return 0;
    }
    if (gathered.written_first[slot] < kGatherAfter) {
        gathered.written_first[slot] += std::min(count, kGatherAfter);
        return 0;
    }
    // A big block of a file in memory goes to the host as it is, unless the
    // slot is gathering already: ending a gathering gives back the room set
    // aside past the file's end, and the next small write would set a step
    // of it aside again (a library reorganized in place, a big block and a
    // short tail per member, took 7 times as long as dd so).
    if (count >= kDirectInMemory && gathered.slot != slot) {
        int8_t& in_memory = gathered.in_memory[slot];
        if (in_memory == 0) in_memory = held_in_memory(fd) ? kInMemory : kOnDisk;
        if (in_memory == kInMemory) return 0;
    }
    if (gathered.slot != slot) {
        if (int settled = settle_writes(); settled < 0) return settled;
        if (!begin(slot, fd, drive)) {
            gathered.written_through[slot] = true;
            return 0;
        }
    }
    uint32_t done = 0;
    while (done < count) {
        if (gathered.length == kGatherBytes) {
            if (int flushed = flush_gathered(); flushed < 0) return flushed;
        }
        const uint32_t take = std::min(count - done, kGatherBytes - gathered.length);
        if (!reserve(take)) {
            // No room promised: what waits goes out, and the caller writes
            // the rest through, which tells how much of it fits.
            if (int settled = settle_writes(); settled < 0) return settled;
            break;
        }
        std::memcpy(gathered.bytes + gathered.length, bytes + done, take);
        // The bytes are in before the count says so, also to a handler.
        std::atomic_signal_fence(std::memory_order_release);
        gathered.length = gathered.length + take;
        done += take;
    }
    return static_cast<int32_t>(done);
}

void forget_gathering(int slot) {
    if (gathered.slot == slot) {
        gathered.length = 0;
        end_gathering();
    }
    gathered.written_through[slot] = false;
    gathered.written_first[slot] = 0;
    gathered.expected_end[slot] = 0;
    gathered.expectation_refused[slot] = false;
    gathered.in_memory[slot] = 0;
    gathered.early_write_back[slot] = false;
    gathered.back_from[slot] = 0;
    gathered.back_to[slot] = 0;
    gathered.identities[slot] = {};
}

void write_back_early(int slot) {
    gathered.early_write_back[slot] = true;
    gathered.back_from[slot] = 0;
    gathered.back_to[slot] = 0;
}

bool writes_back_early(int slot) {
    return gathered.early_write_back[slot];
}

void wrote_through(int slot, int fd, off_t from, off_t to) {
    if (gathered.early_write_back[slot] && to > from) write_back(slot, fd, from, to);
}

void expect_end(int slot, uint64_t end) {
    if (!gathered.expectation_refused[slot]) {
        gathered.expected_end[slot] = std::max(gathered.expected_end[slot], end);
    }
}

bool gathered_place(int slot, uint64_t& position, uint64_t& size) {
    if (gathered.slot != slot) return false;
    position = static_cast<uint64_t>(gathered.start) + gathered.length;
    size = std::max(gathered.host_size, position);
    return true;
}

void write_out_at_end() {
    if (gathered.slot < 0 || gathered.fd < 0) return;
    write_out();
    release_room();
    gathered.length = 0;
}

}  // namespace dos::detail::fs

namespace dos::detail {

int settle_pending_writes() {
    fs::settle_reads();
    return fs::settle_writes();
}

void write_out_at_end() {
    fs::write_out_at_end();
}

}  // namespace dos::detail
