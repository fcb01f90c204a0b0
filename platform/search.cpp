// search.cpp -- directory search (1Ah, 4Eh, 4Fh).  Find first takes the
// names of the matching entries in DOS name order into one of a bounded
// number of search slots; the record's reserved bytes say which slot, and
// how far its walk has come, so every record walks on its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace detail::fs {
namespace {

struct Found {
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    DosName name;
    FileIdentity identity;
};

// Searches kept at once; the one used longest ago makes room for a new one
// (its record then ends with error 18), so abandoned searches cost nothing.
constexpr int kMaxSearches = 32;
constexpr uint16_t kNoSlot = 0xFFFF;

// A search takes the names that match at find first; what each entry shows
// (attribute, time, size) is read from the host when the walk reaches it,
// so a program that reads a few entries of a large directory pays for
// those few.  An entry that has gone by then is passed over.
struct Search {
    bool used = false;
    uint16_t generation = 0;
    uint64_t last_use = 0;
    uint16_t mask = 0;
    std::vector<Found> first;  // the label, "." and "..", read at find first
    std::shared_ptr<const Listing> listing;
    std::vector<uint32_t> matches;  // entries of `listing`, in DOS name order
    int directory_fd = -1;          // the directory the entries are read in
    std::string host_directory;     // its host path and a '/'
    // A walk that goes on past the first few hundred entries reads the
    // entries ahead in blocks, a few threads sharing each block: matches
    // [ahead_begin, ahead_begin + ahead.size()), with what each showed.
    uint32_t ahead_begin = 0;
    std::vector<Found> ahead;
    std::vector<uint8_t> ahead_kept;
};

struct SearchTable {
    Search slots[kMaxSearches];
    uint64_t clock = 0;
    SearchRecord default_record{};
    SearchRecord* record = &default_record;
    FileIdentity last_found{};
};
SearchTable searches;

// Reserved bytes of a record: 0 drive (1 = A), 1-11 the pattern, 12 the
// mask, 13-14 the slot, 15-16 its generation, 17-20 the next entry.
constexpr int kSlotOffset = 13;
constexpr int kGenerationOffset = 15;
constexpr int kNextOffset = 17;

template <typename T>
T get_field(const SearchRecord& record, int offset) {
    T value;
    std::memcpy(&value, record.reserved + offset, sizeof value);
    return value;
}

template <typename T>
void put_field(SearchRecord& record, int offset, T value) {
    std::memcpy(record.reserved + offset, &value, sizeof value);
}

Search* search_of(const SearchRecord& record) {
    uint16_t slot = get_field<uint16_t>(record, kSlotOffset);
    if (slot >= kMaxSearches) return nullptr;
    Search& search = searches.slots[slot];
    if (!search.used || search.generation != get_field<uint16_t>(record, kGenerationOffset)) {
        return nullptr;
    }
    return &search;
}

void release(Search& search) {
    if (search.directory_fd >= 0) ::close(search.directory_fd);
    uint16_t generation = search.generation;
    search = Search{};
    search.generation = static_cast<uint16_t>(generation + 1);
}

void fill(SearchRecord& record, const Found& found) {
    record.attribute = found.attribute;
    record.time = found.time;
    record.date = found.date;
    record.size = found.size;
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, found.name, std::strlen(found.name));
}

// What the host says of entry `index` of a search: false when it has gone
// or the mask leaves it out.  `path` is working space.
bool describe(const Search& search, uint32_t index, Found& found, std::string& path) {
    const NameEntry& entry = search.listing->entries[index];
    if ((search.mask & kNamesOnly) != 0) {
        found = Found{};
        found.attribute = entry.kind == EntryKind::kDirectory ? kDirectory : 0;
        std::memcpy(found.name, entry.dos_name, sizeof found.name);
        return true;
    }
    const char* host_name = search.listing->host_name(entry);
    struct statx sx;
    if (statx(search.directory_fd, host_name, AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    struct stat st = stat_of(sx);
    path.assign(search.host_directory);
    path += host_name;
    uint8_t attribute = attributes_of(path, st, host_name);
    const uint8_t hidden_bits = kHidden | kSystem | kDirectory;
    if ((attribute & hidden_bits & ~search.mask) != 0) return false;
    found.attribute = attribute;
    pack_time(st.st_mtim, found.time, found.date);
    found.size = dos_size(st);
    std::memcpy(found.name, entry.dos_name, sizeof found.name);
    found.identity = identity_of(sx);
    return true;
}

// Entries read one at a time as the walk reaches them; a longer walk reads
// ahead in blocks that grow to this many as it goes on, with a thread for
// every share of a block.
constexpr uint32_t kReadOneByOne = 512;
constexpr uint32_t kLargestBlock = 32768;
constexpr uint32_t kEntriesPerThread = 1024;
constexpr unsigned kMaxThreads = 8;

void describe_range(const Search& search, uint32_t begin, uint32_t end, Found* found,
                    uint8_t* kept) {
    std::string path;
    for (uint32_t m = begin; m < end; ++m)
        kept[m - begin] = describe(search, search.matches[m], found[m - begin], path) ? 1 : 0;
}

void read_ahead(Search& search, uint32_t match) {
    // Each block as long as the walk has come, so that a walk that stops
    // soon after the first entries pays for few more.
    const uint32_t block = std::min(kLargestBlock, match);
    uint32_t end =
        static_cast<uint32_t>(std::min<size_t>(search.matches.size(), size_t{match} + block));
    uint32_t count = end - match;
    search.ahead_begin = match;
    search.ahead.resize(count);
    search.ahead_kept.resize(count);
    unsigned threads = static_cast<unsigned>(
        std::min<size_t>({count / kEntriesPerThread, kMaxThreads,
                          std::max(1u, std::thread::hardware_concurrency())}));
    uint32_t share = threads > 1 ? (count + threads - 1) / threads : count;
    std::vector<std::thread> helpers;
    // The first share is this thread's own.
    for (uint32_t begin = match + share; begin < end; begin += share) {
        uint32_t stop = std::min(end, begin + share);
        Found* found = search.ahead.data() + (begin - match);
        uint8_t* kept = search.ahead_kept.data() + (begin - match);
        try {
            helpers.emplace_back(describe_range, std::cref(search), begin, stop, found, kept);
        } catch (const std::system_error&) {
            describe_range(search, begin, stop, found, kept);
        }
    }
    describe_range(search, match, std::min(end, match + share), search.ahead.data(),
                   search.ahead_kept.data());
    for (std::thread& helper : helpers)
        helper.join();
}

// Whether match `match` of a search is still there and shown; `found` gets
// what it shows.
bool match_found(Search& search, uint32_t match, Found& found) {
    if (match < kReadOneByOne) {
        std::string path;
        return describe(search, search.matches[match], found, path);
    }
    if (match < search.ahead_begin || match - search.ahead_begin >= search.ahead.size()) {
        read_ahead(search, match);
    }
    if (!search.ahead_kept[match - search.ahead_begin]) return false;
    found = search.ahead[match - search.ahead_begin];
    return true;
}

// Hands out the first entry from position `next` on that is still there
// and keeps the walk's place, or ends the walk.
int step(SearchRecord& record, Search& search, uint32_t next) {
    size_t total = search.first.size() + search.matches.size();
    Found found;
    for (; next < total; ++next) {
        if (next < search.first.size()) {
            found = search.first[next];
            break;
        }
        uint32_t match = next - static_cast<uint32_t>(search.first.size());
        if (match_found(search, match, found)) break;
    }
    if (next >= total) {
        release(search);
        put_field<uint16_t>(record, kSlotOffset, kNoSlot);
        return fail(kNoMoreFiles);
    }
    fill(record, found);
    searches.last_found = found.identity;
    put_field<uint32_t>(record, kNextOffset, next + 1);
    search.last_use = ++searches.clock;
    // The last entry frees the slot at once: a walk that stops there leaves
    // nothing behind.
    if (next + 1 == total) release(search);
    return 0;
}

Found directory_entry(const char* name, const std::string& host) {
    Found found{kDirectory, 0, 1 << 5 | 1, 0, {}, {}};
    std::strcpy(found.name, name);
    struct statx sx;
    if (statx(AT_FDCWD, host.empty() ? "/" : host.c_str(), AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        pack_time(stat_of(sx).st_mtim, found.time, found.date);
        found.identity = identity_of(sx);
    }
    return found;
}

// The volume label as DOS shows it in a search: eight characters, then a
// dot before the rest.
Found label_entry(const std::string& label, const std::string& root_host) {
    Found found = directory_entry("", root_host);
    found.attribute = kVolumeLabel;
    std::string name = label.substr(0, 8);
    if (label.size() > 8) name += "." + label.substr(8, 3);
    std::strcpy(found.name, name.c_str());
    return found;
}

// Takes what a search of one directory gives: the label, "." and "..", and
// the names that match.  0, or a negative errno of the host.
int collect(const Resolved& directory, const Drive& drive, const char pattern[11], uint16_t mask,
            Search& search) {
    char fcb[11];
    bool root = directory.parts.empty();
    search.mask = mask;
    if ((mask & kVolumeLabel) != 0 && root && !drive.label.empty()) {
        Found label = label_entry(drive.label, directory.host);
        to_fcb(label.name, fcb);
        if (fcb_matches(pattern, fcb)) search.first.push_back(label);
    }
    // A mask of the label bit alone asks for the label only.
    if (mask == kVolumeLabel) return 0;
    if (!root && (mask & kDirectory) != 0) {
        for (const char* dots : {".", ".."}) {
            to_fcb(dots, fcb);
            if (!fcb_matches(pattern, fcb)) continue;
            size_t keep = directory.parts.size() - (dots[1] == '.' ? 1 : 0);
            search.first.push_back(directory_entry(dots, host_join(drive, directory.parts, keep)));
        }
    }
    int error_number = 0;
    search.listing = list_directory(directory.host, error_number);
    if (!search.listing) return -error_number;
    const Listing& listing = *search.listing;
    if (std::memcmp(pattern, "???????????", 11) == 0 && listing.gone == 0) {
        search.matches = listing.by_dos;
    } else if (std::memchr(pattern, '?', 11) == nullptr) {
        // One name: looked up, not matched against every entry.
        DosName name;
        size_t n = 0;
        for (int i = 0; i < 8 && pattern[i] != ' '; ++i)
            name[n++] = pattern[i];
        if (pattern[8] != ' ') {
            name[n++] = '.';
            for (int i = 8; i < 11 && pattern[i] != ' '; ++i)
                name[n++] = pattern[i];
        }
        name[n] = 0;
        if (const NameEntry* entry = find_dos_name(listing, name)) {
            search.matches.push_back(static_cast<uint32_t>(entry - listing.entries.data()));
        }
    } else {
        for (uint32_t index : listing.by_dos) {
            if (listing.entries[index].gone) continue;
            to_fcb(listing.entries[index].dos_name, fcb);
            if (fcb_matches(pattern, fcb)) search.matches.push_back(index);
        }
    }
    if (search.matches.empty()) return 0;
    const char* host = directory.host.empty() ? "/" : directory.host.c_str();
    search.directory_fd = ::open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (search.directory_fd < 0) return -errno;
    search.host_directory = directory.host + "/";
    return 0;
}

// A slot for a new search, emptied (a search that a critical error cut
// short before it was handed out leaves nothing in it either).
Search& free_search() {
    Search* chosen = &searches.slots[0];
    for (Search& search : searches.slots) {
        if (!search.used) {
            chosen = &search;
            break;
        }
        if (search.last_use < chosen->last_use) chosen = &search;
    }
    release(*chosen);
    return *chosen;
}

}  // namespace

void reset_searches() {
    for (Search& search : searches.slots)
        release(search);
    searches.default_record = SearchRecord{};
    searches.record = &searches.default_record;
}

}  // namespace detail::fs

void set_search_record(SearchRecord* record) {
    detail::fs::searches.record = record != nullptr ? record : &detail::fs::searches.default_record;
}

int find_first(const char* pattern, uint16_t attribute_mask) {
    namespace fs = detail::fs;
    SearchRecord& record = *fs::searches.record;
    // A record that starts again gives up its earlier walk.
    if (fs::Search* earlier = fs::search_of(record)) fs::release(*earlier);
    fs::put_field<uint16_t>(record, fs::kSlotOffset, fs::kNoSlot);

    std::string_view text(pattern);
    std::string drive_prefix;
    if (text.size() >= 2 && text[1] == ':') {
        drive_prefix = std::string(text.substr(0, 2));
        text.remove_prefix(2);
    }
    if (text.size() > fs::kMaxPathLength) return detail::fail(kPathNotFound);
    size_t slash = text.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    std::string directory_path = drive_prefix;
    if (slash == std::string_view::npos) {
        directory_path += ".";
    } else {
        directory_path += std::string(text.substr(0, slash + 1));
    }
    fs::DosName dos_pattern;
    if (name == "." || name == "..") {
        std::memcpy(dos_pattern, name.data(), name.size());
        dos_pattern[name.size()] = 0;
    } else if (!fs::component_to_dos(name, dos_pattern, true)) {
        return detail::fail(name.empty() ? kPathNotFound : kNoMoreFiles);
    }
    char fcb[11];
    fs::to_fcb(dos_pattern, fcb);

    fs::Resolved directory;
    fs::Search& search = fs::free_search();
    for (;;) {
        if (int result =
                fs::resolve(directory_path.c_str(), fs::Want::kDirectory, false, directory);
            result < 0) {
            fs::release(search);
            return result;
        }
        int code =
            fs::collect(directory, *fs::mapped_drive(directory.drive), fcb, attribute_mask, search);
        if (code == 0) break;
        fs::release(search);
        if (int result = fs::host_failure(-code, directory.drive, false, kPathNotFound);
            result < 0) {
            return result;
        }
    }

    record.reserved[0] = static_cast<uint8_t>(directory.drive + 1);
    std::memcpy(record.reserved + 1, fcb, sizeof fcb);
    record.reserved[12] = static_cast<uint8_t>(attribute_mask);
    search.used = true;
    fs::put_field<uint16_t>(record, fs::kSlotOffset,
                            static_cast<uint16_t>(&search - fs::searches.slots));
    fs::put_field<uint16_t>(record, fs::kGenerationOffset, search.generation);
    return fs::step(record, search, 0);
}

FileIdentity found_identity() {
    return detail::fs::searches.last_found;
}

int find_next() {
    namespace fs = detail::fs;
    SearchRecord& record = *fs::searches.record;
    fs::Search* search = fs::search_of(record);
    if (search == nullptr) return detail::fail(kNoMoreFiles);
    if (int result = fs::settle_writes(); result < 0) return result;
    return fs::step(record, *search, fs::get_field<uint32_t>(record, fs::kNextOffset));
}

}  // namespace dos
