// search.cpp -- directory search (1Ah, 4Eh, 4Fh).  Find first takes a
// snapshot of the matching entries in DOS name order into one of a bounded
// number of search slots; the record's reserved bytes say which slot, and
// how far its walk has come, so every record walks on its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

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
};

// Searches kept at once; the one used longest ago makes room for a new one
// (its record then ends with error 18), so abandoned searches cost nothing.
constexpr int kMaxSearches = 32;
constexpr uint16_t kNoSlot = 0xFFFF;

struct Search {
    bool used = false;
    uint16_t generation = 0;
    uint64_t last_use = 0;
    std::vector<Found> found;
};

struct SearchTable {
    Search slots[kMaxSearches];
    uint64_t clock = 0;
    SearchRecord default_record{};
    SearchRecord* record = &default_record;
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
    search.used = false;
    ++search.generation;
    std::vector<Found>().swap(search.found);
}

void fill(SearchRecord& record, const Found& found) {
    record.attribute = found.attribute;
    record.time = found.time;
    record.date = found.date;
    record.size = found.size;
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, found.name, std::strlen(found.name));
}

// Hands out entry `next` and keeps the walk's place, or ends the walk.
int step(SearchRecord& record, Search& search, uint32_t next) {
    if (next >= search.found.size()) {
        release(search);
        put_field<uint16_t>(record, kSlotOffset, kNoSlot);
        return fail(kNoMoreFiles);
    }
    fill(record, search.found[next]);
    put_field<uint32_t>(record, kNextOffset, next + 1);
    search.last_use = ++searches.clock;
    // The last entry frees the slot at once: a walk that stops there leaves
    // nothing behind.
    if (next + 1 == search.found.size()) release(search);
    return 0;
}

Found directory_entry(const char* name, const std::string& host) {
    Found found{kDirectory, 0, 1 << 5 | 1, 0, {}};
    std::strcpy(found.name, name);
    struct stat st;
    if (stat(host.c_str(), &st) == 0) pack_time(st.st_mtim, found.time, found.date);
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

// What a record shows of entries [begin, end) of `matches`; keep[i] is 0
// for an entry that has gone or that the mask leaves out.
void describe(int dir_fd, const std::string& host_dir, const Listing& listing,
              const std::vector<const NameEntry*>& matches, size_t begin, size_t end, uint16_t mask,
              Found* found, uint8_t* keep) {
    const uint8_t hidden_bits = kHidden | kSystem | kDirectory;
    std::string host = host_dir == "/" ? "/" : host_dir + "/";
    size_t host_length = host.size();
    for (size_t i = begin; i < end; ++i) {
        const NameEntry& entry = *matches[i];
        keep[i] = 0;
        struct stat st;
        const char* host_name = listing.host_name(entry);
        if (fstatat(dir_fd, host_name, &st, 0) != 0) continue;
        host.resize(host_length);
        host += host_name;
        uint8_t attribute = attributes_of(host, st, host_name);
        if ((attribute & hidden_bits & ~mask) != 0) continue;
        found[i].attribute = attribute;
        pack_time(st.st_mtim, found[i].time, found[i].date);
        found[i].size = dos_size(st);
        std::memcpy(found[i].name, entry.dos_name, sizeof found[i].name);
        keep[i] = 1;
    }
}

// One host stat and one attribute read per entry are most of a search's
// cost; in a large directory a few threads share them (the caller waits for
// all, so the program still sees one call).
constexpr size_t kEntriesPerThread = 4096;
constexpr unsigned kMaxThreads = 8;

void describe_all(int dir_fd, const std::string& host_dir, const Listing& listing,
                  const std::vector<const NameEntry*>& matches, uint16_t mask, Found* found,
                  uint8_t* keep) {
    size_t count = matches.size();
    unsigned threads = static_cast<unsigned>(
        std::min<size_t>({count / kEntriesPerThread, kMaxThreads,
                          std::max(1u, std::thread::hardware_concurrency())}));
    if (threads <= 1) {
        describe(dir_fd, host_dir, listing, matches, 0, count, mask, found, keep);
        return;
    }
    std::vector<std::thread> helpers;
    size_t chunk = (count + threads - 1) / threads;
    size_t begin = chunk;  // the first chunk is this thread's own
    for (; begin < count; begin += chunk) {
        size_t end = std::min(count, begin + chunk);
        try {
            helpers.emplace_back(describe, dir_fd, std::cref(host_dir), std::cref(listing),
                                 std::cref(matches), begin, end, mask, found, keep);
        } catch (const std::system_error&) {
            describe(dir_fd, host_dir, listing, matches, begin, end, mask, found, keep);
        }
    }
    describe(dir_fd, host_dir, listing, matches, 0, std::min(count, chunk), mask, found, keep);
    for (std::thread& helper : helpers)
        helper.join();
}

// The matching entries of one directory, in the order the walk gives them.
// 0, or a negative errno of the host.
int collect(const Resolved& directory, const Drive& drive, const char pattern[11], uint16_t mask,
            std::vector<Found>& out) {
    char fcb[11];
    bool root = directory.parts.empty();
    if ((mask & kVolumeLabel) != 0 && root && !drive.label.empty()) {
        Found label = label_entry(drive.label, directory.host);
        to_fcb(label.name, fcb);
        if (fcb_matches(pattern, fcb)) out.push_back(label);
    }
    // A mask of the label bit alone asks for the label only.
    if (mask == kVolumeLabel) return 0;
    if (!root && (mask & kDirectory) != 0) {
        for (const char* dots : {".", ".."}) {
            to_fcb(dots, fcb);
            if (!fcb_matches(pattern, fcb)) continue;
            size_t keep = directory.parts.size() - (dots[1] == '.' ? 1 : 0);
            out.push_back(directory_entry(dots, host_join(drive, directory.parts, keep)));
        }
    }
    int error_number = 0;
    std::shared_ptr<const Listing> listing = list_directory(directory.host, error_number);
    if (!listing) return -error_number;
    int dir_fd = ::open(directory.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return -errno;
    struct CloseFd {
        int fd;
        ~CloseFd() { ::close(fd); }
    } closer{dir_fd};
    std::vector<const NameEntry*> matches;
    for (uint32_t index : listing->by_dos) {
        const NameEntry& entry = listing->entries[index];
        to_fcb(entry.dos_name, fcb);
        if (fcb_matches(pattern, fcb)) matches.push_back(&entry);
    }
    size_t first = out.size();
    out.resize(first + matches.size());
    std::vector<uint8_t> keep(matches.size());
    describe_all(dir_fd, directory.host, *listing, matches, mask, out.data() + first, keep.data());
    size_t kept = first;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (keep[i]) out[kept++] = out[first + i];
    }
    out.resize(kept);
    return 0;
}

Search& free_search() {
    Search* oldest = &searches.slots[0];
    for (Search& search : searches.slots) {
        if (!search.used) return search;
        if (search.last_use < oldest->last_use) oldest = &search;
    }
    release(*oldest);
    return *oldest;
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

    std::vector<fs::Found> found;
    fs::Resolved directory;
    for (;;) {
        if (int result =
                fs::resolve(directory_path.c_str(), fs::Want::kDirectory, false, directory);
            result < 0) {
            return result;
        }
        found.clear();
        int code =
            fs::collect(directory, *fs::mapped_drive(directory.drive), fcb, attribute_mask, found);
        if (code == 0) break;
        if (int result = fs::host_failure(-code, directory.drive, false, kPathNotFound);
            result < 0) {
            return result;
        }
    }
    if (found.empty()) return detail::fail(kNoMoreFiles);

    record.reserved[0] = static_cast<uint8_t>(directory.drive + 1);
    std::memcpy(record.reserved + 1, fcb, sizeof fcb);
    record.reserved[12] = static_cast<uint8_t>(attribute_mask);
    fs::Search& search = fs::free_search();
    search.used = true;
    search.found = std::move(found);
    fs::put_field<uint16_t>(record, fs::kSlotOffset,
                            static_cast<uint16_t>(&search - fs::searches.slots));
    fs::put_field<uint16_t>(record, fs::kGenerationOffset, search.generation);
    return fs::step(record, search, 0);
}

int find_next() {
    namespace fs = detail::fs;
    SearchRecord& record = *fs::searches.record;
    fs::Search* search = fs::search_of(record);
    if (search == nullptr) return detail::fail(kNoMoreFiles);
    return fs::step(record, *search, fs::get_field<uint32_t>(record, fs::kNextOffset));
}

}  // namespace dos
