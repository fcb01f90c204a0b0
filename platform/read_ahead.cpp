// read_ahead.cpp -- the layer's read buffer: a program that reads a file
// straight on in small blocks gets them from large host reads.
//
// The programs read in the blocks their designs fix (10,000 bytes for the
// squeeze codec, 20,000 for a copy); once a handle has read a stretch of its
// file straight on, the layer reads 256 KiB at a time from the host and
// hands the program its blocks from them, as DOS's buffers did.  What every
// call returns keeps its meaning:
// - a seek lands where DOS would put the file (within the bytes read ahead
//   the host is not asked at all), and reads go on from there;
// - a write through any handle of the same file, the end of the handle, a
//   key wait and a child program give up what was read ahead, so that the
//   next read finds the file as it is;
// - a host read that fails gives up the read-ahead, and the program's own
//   read then meets the failure as it would have without it;
// - while DOSFAULT plans read faults nothing is read ahead, so that its
//   counts are the program's own reads;
// - a file in memory (tmpfs) read in blocks of 16 KiB or more is not read
//   ahead: the host's read costs there no more than the layer's copy.
// While a handle reads ahead, its host descriptor stands at the end of the
// bytes read ahead; it is put back where the program stands before anything
// else uses it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs_state.h"

namespace dos::detail::fs {
namespace {

constexpr uint32_t kReadAheadBytes = 256 * 1024;
// Bytes a handle reads straight on before the layer reads ahead for it: a
// program that reads a header and then looks elsewhere costs the host no
// large read.
constexpr uint64_t kReadAheadAfter = 64 * 1024;
constexpr uint64_t kUnknown = UINT64_MAX;

struct ReadAhead {
    // The handle that reads ahead (-1 for none), its host descriptor and file.
    int slot = -1;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    // Host offset of the first byte held, how many are held, and how many of
    // them the program has had.
    uint64_t start = 0;
    uint32_t length = 0;
    uint32_t offset = 0;
    // For each slot: where it stands as far as its reads and seeks tell
    // (kUnknown after a write), and how many bytes it has read straight on
    // to there.
    uint64_t place[kMaxOpenFiles] = {};
    uint64_t run[kMaxOpenFiles] = {};
    // What host file each slot reads or writes, asked once; whether it is a
    // regular file (only those are read ahead).
    struct Identity {
        bool known = false;
        bool regular = false;
        dev_t device = 0;
        ino_t inode = 0;
        // Whether the file lives in memory: 1 or 0, -1 until asked.
        int8_t in_memory = -1;
    } identities[kMaxOpenFiles];
    alignas(64) uint8_t bytes[kReadAheadBytes];
};
ReadAhead ahead;

const ReadAhead::Identity& identity_of(int slot, int fd) {
    ReadAhead::Identity& identity = ahead.identities[slot];
    if (!identity.known) {
        struct stat st;
        if (fstat(fd, &st) == 0) {
            identity = {true, S_ISREG(st.st_mode), st.st_dev, st.st_ino};
        }
    }
    return identity;
}

// Ends the reading ahead; with `put_back`, the descriptor goes back to
// where the program stands.
void give_up(bool put_back) {
    if (ahead.slot < 0) return;
    if (put_back && ahead.offset < ahead.length) {
        lseek(ahead.fd, static_cast<off_t>(ahead.start + ahead.offset), SEEK_SET);
    }
    ahead.slot = -1;
    ahead.fd = -1;
}

// Makes `slot` the handle that reads ahead, if it has earned it: false
// when it reads direct.
bool take_for(int slot, int fd, uint32_t count) {
    if (ahead.run[slot] < kReadAheadAfter || count >= kReadAheadBytes || read_faults_planned()) {
        return false;
    }
    ReadAhead::Identity& identity = ahead.identities[slot];
    identity_of(slot, fd);
    if (!identity.known || !identity.regular) return false;
    if (count >= kDirectInMemory) {
        if (identity.in_memory < 0) identity.in_memory = held_in_memory(fd) ? 1 : 0;
        if (identity.in_memory == 1) return false;
    }
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return false;
    give_up(true);
    ahead.slot = slot;
    ahead.fd = fd;
    ahead.device = identity.device;
    ahead.inode = identity.inode;
    ahead.start = static_cast<uint64_t>(here);
    ahead.length = 0;
    ahead.offset = 0;
    return true;
}

}  // namespace

uint32_t read_ahead(int slot, int fd, uint8_t* bytes, uint32_t count, bool& ended) {
    ended = false;
    if (ahead.slot != slot && !take_for(slot, fd, count)) return 0;
    uint32_t got = 0;
    while (got < count) {
        if (ahead.offset == ahead.length) {
            // A large read goes to the host as it is.
            if (count - got >= kReadAheadBytes) {
                give_up(false);
                break;
            }
            ssize_t n = file_read(fd, ahead.bytes, kReadAheadBytes);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // The program's own read meets the failure.
                give_up(false);
                break;
            }
            ahead.start += ahead.length;
            ahead.length = static_cast<uint32_t>(n);
            ahead.offset = 0;
            if (n == 0) {
                ended = true;
                break;
            }
        }
        const uint32_t take = std::min(count - got, ahead.length - ahead.offset);
        std::memcpy(bytes + got, ahead.bytes + ahead.offset, take);
        ahead.offset += take;
        got += take;
    }
    ahead.place[slot] += got;
    ahead.run[slot] += got;
    return got;
}

void note_read(int slot, uint32_t got) {
    if (ahead.place[slot] == kUnknown) return;
    ahead.place[slot] += got;
    ahead.run[slot] += got;
}

bool read_ahead_place(int slot, uint64_t& place) {
    if (ahead.slot != slot) return false;
    place = ahead.start + ahead.offset;
    return true;
}

bool seek_ahead(int slot, uint64_t target) {
    if (ahead.place[slot] != target) {
        ahead.place[slot] = target;
        ahead.run[slot] = 0;
    }
    if (ahead.slot != slot) return false;
    if (target >= ahead.start && target <= ahead.start + ahead.length) {
        ahead.offset = static_cast<uint32_t>(target - ahead.start);
        return true;
    }
    give_up(false);
    return false;
}

void settle_reads_for_write(int slot, int fd) {
    ahead.place[slot] = kUnknown;
    ahead.run[slot] = 0;
    if (ahead.slot < 0) return;
    if (ahead.slot == slot) {
        give_up(true);
        return;
    }
    const ReadAhead::Identity& identity = identity_of(slot, fd);
    if (!identity.known || (identity.device == ahead.device && identity.inode == ahead.inode)) {
        give_up(true);
    }
}

void settle_reads_of(int slot) {
    if (ahead.slot == slot) give_up(true);
}

void settle_reads() {
    give_up(true);
}

void forget_read_ahead(int slot) {
    if (ahead.slot == slot) give_up(false);
    ahead.place[slot] = 0;
    ahead.run[slot] = 0;
    ahead.identities[slot] = {};
}

}  // namespace dos::detail::fs
