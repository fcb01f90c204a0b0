// listings.cpp -- the DOS names of host directories, given once and kept for
// the whole run.
//
// The first reading of a directory names its entries from the host names
// alone: the names that are valid 8.3 names show as themselves (in host byte
// order, so "README" keeps the name before "readme"), the others get aliases
// in host byte order, each the smallest free number of its stem.  The same
// host names so give the same DOS names on every run.  From then on a name
// stays with its host name: when the directory changes behind the layer's
// back, only the newcomers are named, with the numbers that come after the
// last one given for their stem, so that no number that was handed out
// (even for a file that has gone since) names another file in the same run.
// The layer's own changes (create, delete, rename, make and remove
// directory) are applied to the listing in place.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/fs_state.h"

namespace dos::detail::fs {
namespace {

// A DOS name as two big-endian numbers of its zero-padded bytes: comparing
// keys orders names byte for byte, as strcmp does.
struct NameKey {
    uint64_t high = 0;
    uint64_t low = 0;
    auto operator<=>(const NameKey&) const = default;
};

uint64_t big_endian(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

NameKey key_of(const char* dos_name) {
    unsigned char bytes[16] = {};
    for (size_t i = 0; i + 1 < sizeof(DosName) && dos_name[i] != 0; ++i)
        bytes[i] = static_cast<unsigned char>(dos_name[i]);
    return {big_endian(bytes), big_endian(bytes + 8)};
}

// A set of DOS names (open addressing; the empty key is never a name).
class NameSet {
  public:
    explicit NameSet(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.assign(capacity, NameKey{});
    }

    // False when the name is in the set already.
    bool insert(const NameKey& key) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t mask = slots_.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == NameKey{}) {
                slots_[i] = key;
                ++count_;
                return true;
            }
        }
    }

  private:
    static size_t hash(const NameKey& key) {
        uint64_t h = key.high * 0x9E3779B97F4A7C15u ^ key.low * 0xC2B2AE3D27D4EB4Fu;
        return static_cast<size_t>(h ^ h >> 31);
    }

    void grow() {
        std::vector<NameKey> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, NameKey{});
        count_ = 0;
        for (const NameKey& key : old) {
            if (key != NameKey{}) insert(key);
        }
    }

    std::vector<NameKey> slots_;
    size_t count_ = 0;
};

// What the run remembers of one host directory.
struct DirectoryMemory {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    // The directory's times can be trusted to show a change: it had not
    // changed for a while when it was read.
    bool trusted = false;
    // The last change was the layer's own, at `changed`; the listing is used
    // as it is until the host clock has surely moved on from that change.
    bool own_change = false;
    bool stale = false;  // read it again at the next use
    uint64_t last_use = 0;
    std::shared_ptr<Listing> listing;
    // The last number given to each alias stem ("LONGNA.TXT"), and every
    // alias given out of this directory and gone since.
    std::unordered_map<std::string, uint32_t> last_number;
    std::vector<NameKey> retired;
};

// Names kept before the directories used longest ago are forgotten (the
// current directory of every drive is always kept).
constexpr size_t kRememberedNames = 1'000'000;

struct Memories {
    std::unordered_map<std::string, DirectoryMemory> directories;
    size_t names = 0;
    uint64_t clock = 0;
};
Memories memories;

// Host file times come from a coarse clock: a directory that changed within
// this many nanoseconds of a reading may change again with the same times.
constexpr int64_t kTimestampSlack_ns = 50'000'000;

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t host_now_ns() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

int64_t (*now_ns)() = host_now_ns;

}  // namespace

bool listed_kind(int dir_fd, const char* name, unsigned char d_type, EntryKind& kind, bool& link) {
    link = d_type == DT_LNK;
    if (d_type == DT_REG) {
        kind = EntryKind::kFile;
        return true;
    }
    if (d_type == DT_DIR) {
        kind = EntryKind::kDirectory;
        return true;
    }
    if (d_type != DT_LNK && d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (d_type == DT_UNKNOWN) {
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        link = S_ISLNK(st.st_mode);
    }
    // A link shows as what it points to; a dangling one not at all.
    if (fstatat(dir_fd, name, &st, 0) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        kind = EntryKind::kFile;
    } else if (S_ISDIR(st.st_mode)) {
        kind = EntryKind::kDirectory;
    } else {
        return false;
    }
    return true;
}

namespace {

// The host names of the directory open at `fd`, unnamed, into `listing`
// with the length of each, read from the start.  0 or an errno.
int read_names(int fd, Listing& listing, std::vector<uint8_t>& lengths) {
    if (lseek(fd, 0, SEEK_SET) < 0) return errno;
    alignas(8) char block[32768];
    for (;;) {
        const ssize_t got = getdents64(fd, block, sizeof block);
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(block + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            EntryKind kind;
            bool link;
            // Sockets, FIFOs, devices and dangling links are not listed.
            if (!listed_kind(fd, name, d->d_type, kind, link)) {
                ++listing.unlisted;
                continue;
            }
            size_t length = std::strlen(name);
            NameEntry& entry = listing.entries.emplace_back();
            entry.host_offset = static_cast<uint32_t>(listing.host_bytes.size());
            entry.dos_name[0] = 0;
            entry.kind = kind;
            entry.link = link;
            entry.alias = false;
            listing.host_bytes.append(name, length + 1);
            lengths.push_back(static_cast<uint8_t>(length));
        }
    }
}

// Sorting host names: by eight bytes at a time, each run of names that
// agree so far sorted again by the next eight.  Names in one directory
// often share long beginnings, where comparing whole names costs most.
struct Keyed {
    uint64_t key;
    uint32_t index;
};

// Sorts by key, keeping the order of equal keys: a byte at a time from the
// lowest, passing over the bytes in which all keys agree.
void radix_sort(Keyed* begin, Keyed* end, std::vector<Keyed>& spare) {
    size_t count = static_cast<size_t>(end - begin);
    if (count < 64) {
        std::stable_sort(begin, end, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        return;
    }
    spare.resize(count);
    Keyed* from = begin;
    Keyed* to = spare.data();
    for (int shift = 0; shift < 64; shift += 8) {
        size_t counts[256] = {};
        for (Keyed* k = from; k != from + count; ++k)
            ++counts[(k->key >> shift) & 0xFF];
        if (counts[(from->key >> shift) & 0xFF] == count) continue;
        size_t position = 0;
        for (size_t& c : counts) {
            size_t n = c;
            c = position;
            position += n;
        }
        for (Keyed* k = from; k != from + count; ++k)
            to[counts[(k->key >> shift) & 0xFF]++] = *k;
        std::swap(from, to);
    }
    if (from != begin) std::copy(from, from + count, begin);
}

void sort_host_range(Keyed* begin, Keyed* end, size_t depth, const Listing& listing,
                     const std::vector<uint8_t>& lengths, std::vector<Keyed>& spare) {
    if (end - begin < 2) return;
    // What all the names share beyond `depth` decides nothing: skip it.
    const char* first = listing.host_name(listing.entries[begin->index]);
    size_t common = lengths[begin->index];
    for (Keyed* k = begin + 1; k != end && common > depth; ++k) {
        const char* name = listing.host_name(listing.entries[k->index]);
        size_t limit = std::min<size_t>(common, lengths[k->index]);
        size_t i = depth;
        while (i < limit && name[i] == first[i])
            ++i;
        common = i;
    }
    depth = std::max(depth, common);
    for (Keyed* k = begin; k != end; ++k) {
        size_t length = lengths[k->index];
        unsigned char bytes[8] = {};
        if (length > depth) {
            const char* name = listing.host_name(listing.entries[k->index]);
            std::memcpy(bytes, name + depth, std::min<size_t>(length - depth, 8));
        }
        k->key = big_endian(bytes);
    }
    radix_sort(begin, end, spare);
    for (Keyed* run = begin; run != end;) {
        Keyed* stop = run + 1;
        while (stop != end && stop->key == run->key)
            ++stop;
        // Names that agree in all eight bytes and go on go deeper; a zero
        // last byte means they ended, and names in a directory differ.
        if (stop - run > 1 && (run->key & 0xFF) != 0) {
            sort_host_range(run, stop, depth + 8, listing, lengths, spare);
        }
        run = stop;
    }
}

void sort_by_host(Listing& listing, const std::vector<uint8_t>& lengths) {
    std::vector<Keyed> keyed(listing.entries.size());
    for (uint32_t i = 0; i < keyed.size(); ++i)
        keyed[i].index = i;
    std::vector<Keyed> spare;
    sort_host_range(keyed.data(), keyed.data() + keyed.size(), 0, listing, lengths, spare);
    listing.by_host.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        listing.by_host[i] = keyed[i].index;
}

void sort_by_dos(Listing& listing) {
    // By the last eight bytes of the names, then (keeping that order among
    // equals) by the first eight.
    // Every entry of a listing just read is there.
    std::vector<Keyed> keyed(listing.entries.size());
    std::vector<Keyed> spare;
    for (uint32_t i = 0; i < keyed.size(); ++i)
        keyed[i] = {key_of(listing.entries[i].dos_name).low, i};
    radix_sort(keyed.data(), keyed.data() + keyed.size(), spare);
    for (Keyed& k : keyed)
        k.key = key_of(listing.entries[k.index].dos_name).high;
    radix_sort(keyed.data(), keyed.data() + keyed.size(), spare);
    listing.by_dos.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        listing.by_dos[i] = keyed[i].index;
}

// The key of an alias stem in DirectoryMemory::last_number: "BASE.EXT".
std::string stem_key(const AliasStem& stem) {
    std::string key = stem.base;
    key += '.';
    key += stem.extension;
    return key;
}

// Names the newcomers (entry indices in host name order) taking every name
// to be free: each its own name, or the next number of its stem.  The host
// names are looked at in the order they were read, which keeps the work in
// memory order; only the numbering follows host name order.
void give_names_at_once(Listing& listing, const std::vector<uint32_t>& newcomers,
                        const std::vector<uint8_t>& lengths, DirectoryMemory& memory) {
    constexpr uint32_t kNoStem = 0xFFFFFFFF;
    size_t count = listing.entries.size();
    std::vector<uint32_t> stem_of(count, kNoStem);
    std::vector<uint8_t> is_new(count);
    for (uint32_t index : newcomers)
        is_new[index] = 1;
    std::vector<AliasStem> stems;
    std::vector<uint32_t*> numbers;
    std::unordered_map<std::string, uint32_t> stem_ids;
    std::string scratch;
    for (uint32_t i = 0; i < count; ++i) {
        if (!is_new[i]) continue;
        NameEntry& entry = listing.entries[i];
        std::string_view host_name(listing.host_name(entry), lengths[i]);
        entry.alias = false;
        if (natural_name(host_name, entry.dos_name, scratch)) continue;
        AliasStem stem;
        alias_stem(host_name, stem, scratch);
        std::string key = stem_key(stem);
        auto [it, added] = stem_ids.try_emplace(key, static_cast<uint32_t>(stems.size()));
        if (added) {
            stems.push_back(stem);
            numbers.push_back(&memory.last_number[key]);
        }
        stem_of[i] = it->second;
    }
    std::vector<uint32_t> number_of(count);
    for (uint32_t index : newcomers) {
        if (stem_of[index] != kNoStem) number_of[index] = ++*numbers[stem_of[index]];
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (stem_of[i] == kNoStem) continue;
        make_alias(stems[stem_of[i]], number_of[i], listing.entries[i].dos_name);
        listing.entries[i].alias = true;
    }
}

// Names the newcomers (entry indices in host name order) one by one
// against `taken`, which holds every name in use and every alias retired:
// their own names where those are free, then aliases, each with the next
// number of its stem that is free.
void give_names_one_by_one(Listing& listing, const std::vector<uint32_t>& newcomers,
                           const std::vector<uint8_t>& lengths, DirectoryMemory& memory,
                           NameSet& taken) {
    std::string scratch;
    std::vector<uint32_t> aliased;
    for (uint32_t index : newcomers) {
        NameEntry& entry = listing.entries[index];
        std::string_view host_name(listing.host_name(entry), lengths[index]);
        entry.alias = false;
        if (natural_name(host_name, entry.dos_name, scratch) &&
            taken.insert(key_of(entry.dos_name))) {
            continue;
        }
        aliased.push_back(index);
    }
    for (uint32_t index : aliased) {
        NameEntry& entry = listing.entries[index];
        AliasStem stem;
        alias_stem(std::string_view(listing.host_name(entry), lengths[index]), stem, scratch);
        uint32_t& number = memory.last_number[stem_key(stem)];
        do {
            ++number;
            make_alias(stem, number, entry.dos_name);
        } while (!taken.insert(key_of(entry.dos_name)));
        entry.alias = true;
    }
}

// Whether two entries of a listing in DOS name order have one name, or a
// newcomer has a name retired.
bool names_clash(const Listing& listing, const std::vector<uint8_t>& newcomer,
                 const std::vector<NameKey>& retired) {
    for (size_t i = 1; i < listing.by_dos.size(); ++i) {
        if (std::strcmp(listing.entries[listing.by_dos[i - 1]].dos_name,
                        listing.entries[listing.by_dos[i]].dos_name) == 0) {
            return true;
        }
    }
    if (retired.empty()) return false;
    std::vector<NameKey> sorted = retired;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t index : listing.by_dos) {
        if (newcomer[index] && std::binary_search(sorted.begin(), sorted.end(),
                                                  key_of(listing.entries[index].dos_name))) {
            return true;
        }
    }
    return false;
}

// Names the newcomers.  Mostly no name a newcomer would take is in use:
// each takes its own name or the next number of its stem, and one look at
// the names in order shows that none clashed.  Where some did, the names
// are given again one by one against the set of names taken.
void name_newcomers(Listing& listing, const std::vector<uint32_t>& newcomers,
                    const std::vector<uint8_t>& lengths, DirectoryMemory& memory) {
    std::unordered_map<std::string, uint32_t> numbers = memory.last_number;
    give_names_at_once(listing, newcomers, lengths, memory);
    sort_by_dos(listing);
    std::vector<uint8_t> newcomer(listing.entries.size());
    for (uint32_t index : newcomers)
        newcomer[index] = 1;
    if (!names_clash(listing, newcomer, memory.retired)) return;
    memory.last_number = std::move(numbers);
    NameSet taken(listing.entries.size() + memory.retired.size());
    for (const NameKey& key : memory.retired)
        taken.insert(key);
    for (uint32_t index : listing.by_host) {
        if (!newcomer[index]) taken.insert(key_of(listing.entries[index].dos_name));
    }
    give_names_one_by_one(listing, newcomers, lengths, memory, taken);
    sort_by_dos(listing);
}

// Reads the directory open at `fd` into a new listing that keeps the names
// `memory`'s listing gave (none for a first reading).  `size_hint` is the
// host's size of the directory.  0 or an errno.
int read_listing(int fd, DirectoryMemory& memory, size_t size_hint) {
    auto listing = std::make_shared<Listing>();
    std::vector<uint8_t> lengths;
    // Room for the names a directory of that size holds; a host that
    // reports some other size for its directories is not believed far.
    size_hint = std::min<size_t>(size_hint, size_t{16} << 20);
    listing->host_bytes.reserve(size_hint);
    listing->entries.reserve(size_hint / 32);
    lengths.reserve(size_hint / 32);
    if (int error_number = read_names(fd, *listing, lengths); error_number != 0) {
        return error_number;
    }
    sort_by_host(*listing, lengths);
    std::vector<uint32_t> newcomers;
    if (const Listing* old = memory.listing.get()) {
        // Both in host order: one walk pairs the names that stay.
        size_t o = 0;
        for (uint32_t index : listing->by_host) {
            NameEntry& entry = listing->entries[index];
            const char* name = listing->host_name(entry);
            int order = 1;
            for (; o < old->by_host.size(); ++o) {
                const NameEntry& known = old->entries[old->by_host[o]];
                if (known.gone) continue;
                order = std::strcmp(old->host_name(known), name);
                if (order >= 0) break;
                if (known.alias) memory.retired.push_back(key_of(known.dos_name));
            }
            if (order == 0) {
                // `o` stands on an entry that has not gone.
                const NameEntry& known = old->entries[old->by_host[o++]];
                std::memcpy(entry.dos_name, known.dos_name, sizeof entry.dos_name);
                entry.alias = known.alias;
            } else {
                newcomers.push_back(index);
            }
        }
        for (; o < old->by_host.size(); ++o) {
            const NameEntry& known = old->entries[old->by_host[o]];
            if (known.alias && !known.gone) memory.retired.push_back(key_of(known.dos_name));
        }
    } else {
        newcomers = listing->by_host;
    }
    name_newcomers(*listing, newcomers, lengths, memory);
    memories.names -= memory.listing ? memory.listing->entries.size() : 0;
    memories.names += listing->entries.size();
    memory.listing = std::move(listing);
    return 0;
}

// Forgets the directories used longest ago until the names kept are well
// below the bound again; `keep` and the current directory of every drive
// are never forgotten.
void forget_oldest(const std::string& keep) {
    if (memories.names <= kRememberedNames) return;
    std::vector<std::string> current;
    for (int d = 0; d < kDriveCount; ++d) {
        if (const Drive* drive = mapped_drive(d))
            current.push_back(host_join(*drive, drive->current));
    }
    std::vector<std::pair<uint64_t, const std::string*>> by_use;
    for (const auto& [host_dir, memory] : memories.directories) {
        if (host_dir == keep ||
            std::find(current.begin(), current.end(), host_dir) != current.end()) {
            continue;
        }
        by_use.emplace_back(memory.last_use, &host_dir);
    }
    std::sort(by_use.begin(), by_use.end());
    for (const auto& [last_use, host_dir] : by_use) {
        if (memories.names <= kRememberedNames / 4 * 3) break;
        auto it = memories.directories.find(*host_dir);
        if (it->second.listing) memories.names -= it->second.listing->entries.size();
        memories.directories.erase(it);
    }
}

// The listing of a directory the layer has just changed, ready to be
// changed in place (a copy when searches still hold it), or nullptr when
// nothing is remembered of the directory.
DirectoryMemory* changing(const std::string& host_dir) {
    auto it = memories.directories.find(host_dir);
    if (it == memories.directories.end() || !it->second.listing) return nullptr;
    DirectoryMemory& memory = it->second;
    if (memory.listing.use_count() > 1) memory.listing = std::make_shared<Listing>(*memory.listing);
    return &memory;
}

// After the layer's own change: the directory's new times are the ones to
// compare with from now on.
void changed_by_us(const std::string& host_dir, DirectoryMemory& memory) {
    struct stat st;
    if (stat(host_dir.empty() ? "/" : host_dir.c_str(), &st) != 0) {
        memory.stale = true;
        return;
    }
    memory.modified = st.st_mtim;
    memory.changed = st.st_ctim;
    memory.trusted = false;
    memory.own_change = true;
}

template <typename Order>
std::vector<uint32_t>::iterator position_in(std::vector<uint32_t>& order, Order less_than) {
    return std::partition_point(order.begin(), order.end(), less_than);
}

}  // namespace

namespace {

// The listing of the host directory `host_dir`, whose status is `st`: the
// one kept while the directory is unchanged, else read again from `fd`
// (opened here when it is -1).
std::shared_ptr<const Listing> listing_of(const std::string& host_dir, const struct stat& st,
                                          int fd, int& error_number) {
    const char* path = host_dir.empty() ? "/" : host_dir.c_str();
    DirectoryMemory& memory = memories.directories[host_dir];
    memory.last_use = ++memories.clock;
    if (memory.listing && (memory.device != st.st_dev || memory.inode != st.st_ino)) {
        // Another directory now has this host path: nothing of the old one
        // carries over.
        memories.names -= memory.listing->entries.size();
        memory = DirectoryMemory{};
        memory.last_use = memories.clock;
    }
    if (memory.listing && !memory.stale && same_time(memory.modified, st.st_mtim) &&
        same_time(memory.changed, st.st_ctim)) {
        if (memory.trusted) return memory.listing;
        if (memory.own_change && now_ns() - nanoseconds(memory.changed) <= kTimestampSlack_ns) {
            return memory.listing;
        }
    }
    int64_t started = now_ns();
    const bool own_fd = fd < 0;
    if (own_fd) fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int code = fd < 0 ? errno : read_listing(fd, memory, static_cast<size_t>(st.st_size));
    if (own_fd && fd >= 0) ::close(fd);
    if (code != 0) {
        error_number = code;
        if (!memory.listing) memories.directories.erase(host_dir);
        return nullptr;
    }
    memory.device = st.st_dev;
    memory.inode = st.st_ino;
    memory.modified = st.st_mtim;
    memory.changed = st.st_ctim;
    memory.trusted = started - nanoseconds(st.st_mtim) > kTimestampSlack_ns &&
                     started - nanoseconds(st.st_ctim) > kTimestampSlack_ns;
    memory.own_change = false;
    memory.stale = false;
    std::shared_ptr<const Listing> listing = memory.listing;
    forget_oldest(host_dir);
    return listing;
}

}  // namespace

std::shared_ptr<const Listing> list_directory(const std::string& host_dir, int& error_number) {
    struct stat st;
    const char* path = host_dir.empty() ? "/" : host_dir.c_str();
    if (stat(path, &st) != 0) {
        error_number = errno;
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        error_number = ENOTDIR;
        return nullptr;
    }
    return listing_of(host_dir, st, -1, error_number);
}

std::shared_ptr<const Listing> list_open_directory(int fd, const std::string& host_dir,
                                                   const struct stat& st, int& error_number) {
    return listing_of(host_dir, st, fd, error_number);
}

const NameEntry* find_dos_name(const Listing& listing, const char* dos_name) {
    auto it = std::lower_bound(listing.by_dos.begin(), listing.by_dos.end(), dos_name,
                               [&](uint32_t i, const char* name) {
                                   return std::strcmp(listing.entries[i].dos_name, name) < 0;
                               });
    for (; it != listing.by_dos.end() && std::strcmp(listing.entries[*it].dos_name, dos_name) == 0;
         ++it) {
        if (!listing.entries[*it].gone) return &listing.entries[*it];
    }
    return nullptr;
}

const NameEntry* find_host_name(const Listing& listing, std::string_view host_name) {
    auto it =
        std::lower_bound(listing.by_host.begin(), listing.by_host.end(), host_name,
                         [&](uint32_t i, std::string_view name) {
                             return std::string_view(listing.host_name(listing.entries[i])) < name;
                         });
    for (; it != listing.by_host.end() && listing.host_name(listing.entries[*it]) == host_name;
         ++it) {
        if (!listing.entries[*it].gone) return &listing.entries[*it];
    }
    return nullptr;
}

void note_added(const std::string& host_dir, std::string_view host_name, const char* dos_name,
                EntryKind kind, bool link) {
    DirectoryMemory* memory = changing(host_dir);
    if (memory == nullptr) return;
    Listing& listing = *memory->listing;
    if (find_host_name(listing, host_name) != nullptr ||
        find_dos_name(listing, dos_name) != nullptr) {
        // Not what the layer expected to find: read the directory again.
        memory->stale = true;
        return;
    }
    uint32_t index = static_cast<uint32_t>(listing.entries.size());
    NameEntry& entry = listing.entries.emplace_back();
    entry.host_offset = static_cast<uint32_t>(listing.host_bytes.size());
    std::memcpy(entry.dos_name, dos_name, sizeof entry.dos_name);
    entry.kind = kind;
    entry.link = link;
    entry.alias = false;
    listing.host_bytes.append(host_name);
    listing.host_bytes.push_back(0);
    listing.by_host.insert(
        position_in(listing.by_host,
                    [&](uint32_t i) {
                        return std::string_view(listing.host_name(listing.entries[i])) < host_name;
                    }),
        index);
    listing.by_dos.insert(
        position_in(
            listing.by_dos,
            [&](uint32_t i) { return std::strcmp(listing.entries[i].dos_name, dos_name) < 0; }),
        index);
    ++memories.names;
    changed_by_us(host_dir, *memory);
}

void note_removed(const std::string& host_dir, std::string_view host_name) {
    DirectoryMemory* memory = changing(host_dir);
    if (memory == nullptr) return;
    Listing& listing = *memory->listing;
    const NameEntry* entry = find_host_name(listing, host_name);
    if (entry == nullptr) {
        memory->stale = true;
        return;
    }
    if (entry->alias) memory->retired.push_back(key_of(entry->dos_name));
    listing.entries[static_cast<size_t>(entry - listing.entries.data())].gone = true;
    // Once a quarter of an order has gone, both are tidied in one pass.
    if (++listing.gone * 4 > listing.by_dos.size()) {
        auto gone = [&](uint32_t i) { return listing.entries[i].gone; };
        std::erase_if(listing.by_host, gone);
        std::erase_if(listing.by_dos, gone);
        listing.gone = 0;
    }
    changed_by_us(host_dir, *memory);
}

void forget_listing(const std::string& host_dir) {
    auto it = memories.directories.find(host_dir);
    if (it != memories.directories.end()) it->second.stale = true;
}

void forget_all_listings() {
    memories = Memories{};
}

void set_listing_clock(int64_t (*clock)()) {
    now_ns = clock != nullptr ? clock : host_now_ns;
}

}  // namespace dos::detail::fs
