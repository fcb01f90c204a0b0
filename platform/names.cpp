// names.cpp -- DOS names: the 8.3 rules, the DOS names and aliases of host
// directories (built once per directory and cached), device names, 29h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos::detail::fs {
namespace {

// Characters DOS takes in a name besides letters, digits and bytes of 0x80
// and above (0xFF, a blank in code page 437, is refused).
bool valid_name_byte(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    if (c >= 0x80) return c != 0xFF;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Decodes UTF-8 into code page 437 bytes; false when a byte sequence is not
// UTF-8 or a character has no code page 437 byte.  Unmappable characters
// are left out of `out` (an alias takes what remains).
bool utf8_to_cp437(std::string_view text, std::string& out) {
    bool all = true;
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const Utf8Character decoded =
            decode_utf8(reinterpret_cast<const uint8_t*>(text.data()) + i, text.size() - i);
        i += decoded.used;
        const int mapped = decoded.valid ? cp437_from_unicode(decoded.character) : -1;
        if (mapped < 0) {
            all = false;
            continue;
        }
        out.push_back(static_cast<char>(mapped));
    }
    return all;
}

// The DOS name a host name shows as itself: a valid 8.3 name once
// upper-cased.  False when it needs an alias.
bool natural_dos_name(const std::string& cp437, DosName out) {
    size_t dot = cp437.find('.');
    size_t base = dot == std::string::npos ? cp437.size() : dot;
    size_t ext = dot == std::string::npos ? 0 : cp437.size() - dot - 1;
    if (base < 1 || base > 8 || ext > 3) return false;
    if (dot != std::string::npos && ext == 0) return false;
    size_t n = 0;
    for (size_t i = 0; i < cp437.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(cp437[i]);
        if (i == dot) {
            out[n++] = '.';
            continue;
        }
        if (!valid_name_byte(c)) return false;
        out[n++] = static_cast<char>(ascii_upper(c));
    }
    out[n] = 0;
    return true;
}

// Up to `limit` valid characters of `text`, upper-cased.
std::string alias_part(std::string_view text, size_t limit) {
    std::string part;
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (part.size() == limit) break;
        if (valid_name_byte(c)) part.push_back(static_cast<char>(ascii_upper(c)));
    }
    return part;
}

// Assigns the DOS names of one directory: the natural names first, in host
// byte order (so "README" keeps its name before "readme"), then the aliases
// in host byte order, each with the smallest free number of its prefix.
void assign_names(std::vector<NameEntry>& entries, std::vector<bool>& natural) {
    std::unordered_set<std::string_view> taken;
    taken.reserve(entries.size() * 2);
    std::string cp437;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool whole = utf8_to_cp437(entries[i].host_name, cp437);
        natural[i] = whole && natural_dos_name(cp437, entries[i].dos_name) &&
                     taken.insert(entries[i].dos_name).second;
    }
    std::unordered_map<std::string, uint32_t> next_number;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (natural[i]) continue;
        std::string_view host(entries[i].host_name);
        while (!host.empty() && host.front() == '.')
            host.remove_prefix(1);
        utf8_to_cp437(host, cp437);
        std::string_view stem(cp437);
        size_t dot = stem.rfind('.');
        std::string base = alias_part(stem.substr(0, dot), 6);
        std::string ext =
            dot == std::string_view::npos ? std::string() : alias_part(stem.substr(dot + 1), 3);
        std::string key = base + '.' + ext;
        uint32_t& number = next_number[key];
        for (;;) {
            ++number;
            std::string tail = "~" + std::to_string(number);
            std::string name = base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
            if (!ext.empty()) name += '.' + ext;
            std::memcpy(entries[i].dos_name, name.c_str(), name.size() + 1);
            if (taken.insert(entries[i].dos_name).second) break;
        }
    }
}

std::shared_ptr<Listing> build_listing(const std::string& host_dir, int& error_number) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(host_dir.c_str()), closedir);
    if (!dir) {
        error_number = errno;
        return nullptr;
    }
    auto listing = std::make_shared<Listing>();
    std::vector<NameEntry>& entries = listing->entries;
    int fd = dirfd(dir.get());
    for (;;) {
        errno = 0;
        dirent* d = readdir(dir.get());
        if (d == nullptr) break;
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        EntryKind kind;
        bool link = d->d_type == DT_LNK;
        if (d->d_type == DT_REG) {
            kind = EntryKind::kFile;
        } else if (d->d_type == DT_DIR) {
            kind = EntryKind::kDirectory;
        } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            struct stat st;
            if (d->d_type == DT_UNKNOWN) {
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                link = S_ISLNK(st.st_mode);
            }
            // A link shows as what it points to; a dangling one not at all.
            if (fstatat(fd, name, &st, 0) != 0) continue;
            if (S_ISREG(st.st_mode)) {
                kind = EntryKind::kFile;
            } else if (S_ISDIR(st.st_mode)) {
                kind = EntryKind::kDirectory;
            } else {
                continue;
            }
        } else {
            continue;  // sockets, FIFOs and devices are not listed
        }
        NameEntry& entry = entries.emplace_back();
        entry.host_name = name;
        entry.kind = kind;
        entry.link = link;
        entry.dos_name[0] = 0;
    }
    if (errno != 0) {
        error_number = errno;
        return nullptr;
    }
    std::sort(entries.begin(), entries.end(),
              [](const NameEntry& a, const NameEntry& b) { return a.host_name < b.host_name; });
    std::vector<bool> natural(entries.size());
    assign_names(entries, natural);
    // Entries go into DOS name order; their host order (the order they are
    // in now) becomes the index for looking up host names.
    std::vector<uint32_t> order(entries.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::strcmp(entries[a].dos_name, entries[b].dos_name) < 0;
    });
    std::vector<NameEntry> sorted;
    sorted.reserve(entries.size());
    listing->by_host.resize(entries.size());
    for (uint32_t position = 0; position < order.size(); ++position) {
        sorted.push_back(std::move(entries[order[position]]));
        listing->by_host[order[position]] = position;
    }
    entries = std::move(sorted);
    return listing;
}

// A few directories stay cached; each is checked against its host directory
// (device, inode, modification and change times) before it is used again.
constexpr int kCachedDirectories = 8;

struct CachedListing {
    std::string host_dir;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool trusted = false;  // false: the directory changed too close to the reading
    uint64_t last_use = 0;
    std::shared_ptr<const Listing> listing;
};

struct ListingCache {
    CachedListing slots[kCachedDirectories];
    uint64_t clock = 0;
};
ListingCache cache;

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Host file times come from a coarse clock: a directory that changed within
// this many nanoseconds of a reading may change again with the same times.
constexpr int64_t kTimestampSlack_ns = 50'000'000;

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool component_to_dos(std::string_view component, DosName out, bool wildcards) {
    size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    auto copy = [&](std::string_view part, size_t limit, size_t& n) {
        for (size_t i = 0; i < part.size(); ++i) {
            uint8_t c = static_cast<uint8_t>(part[i]);
            bool wild = wildcards && (c == '?' || c == '*');
            if (!wild && !valid_name_byte(c)) return false;
            if (i < limit) out[n++] = static_cast<char>(ascii_upper(c));
        }
        return true;
    };
    size_t n = 0;
    if (!copy(base, 8, n)) return false;
    if (!ext.empty()) {
        out[n++] = '.';
        if (!copy(ext, 3, n)) return false;
    }
    out[n] = 0;
    return true;
}

void to_fcb(const char* dos_name, char fcb[11]) {
    std::memset(fcb, ' ', 11);
    if (std::strcmp(dos_name, ".") == 0 || std::strcmp(dos_name, "..") == 0) {
        std::memcpy(fcb, dos_name, std::strlen(dos_name));
        return;
    }
    const char* p = dos_name;
    auto field = [&](char* into, int width) {
        int i = 0;
        for (; *p != 0 && *p != '.'; ++p) {
            if (*p == '*') {
                while (i < width)
                    into[i++] = '?';
            } else if (i < width) {
                into[i++] = *p;
            }
        }
    };
    field(fcb, 8);
    if (*p == '.') {
        ++p;
        field(fcb + 8, 3);
    }
}

bool fcb_matches(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string host_name_of(const char* dos_name) {
    std::string host;
    for (const char* p = dos_name; *p != 0; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c < 0x80) {
            host.push_back(static_cast<char>(c));
            continue;
        }
        char utf8[3];
        host.append(utf8, cp437_glyph_utf8(c, utf8));
    }
    return host;
}

bool device_component(const char* path, std::string* device) {
    std::string_view text(path);
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        text.remove_prefix(2);
    }
    size_t slash = text.find_last_of("\\/");
    if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
    if (!text.empty() && text.back() == ':') text.remove_suffix(1);
    std::string name;
    for (char c : text)
        name.push_back(static_cast<char>(ascii_upper(static_cast<uint8_t>(c))));
    if (!is_device(name)) return false;
    if (device != nullptr) *device = name;
    return true;
}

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
    ++cache.clock;
    CachedListing* victim = &cache.slots[0];
    for (CachedListing& slot : cache.slots) {
        if (slot.listing && slot.host_dir == host_dir) {
            if (slot.trusted && slot.device == st.st_dev && slot.inode == st.st_ino &&
                same_time(slot.modified, st.st_mtim) && same_time(slot.changed, st.st_ctim)) {
                slot.last_use = cache.clock;
                return slot.listing;
            }
            victim = &slot;
            break;
        }
        if (slot.last_use < victim->last_use) victim = &slot;
    }
    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    std::shared_ptr<Listing> listing = build_listing(path, error_number);
    if (!listing) return nullptr;
    victim->host_dir = host_dir;
    victim->device = st.st_dev;
    victim->inode = st.st_ino;
    victim->modified = st.st_mtim;
    victim->changed = st.st_ctim;
    victim->trusted = nanoseconds(started) - nanoseconds(st.st_mtim) > kTimestampSlack_ns &&
                      nanoseconds(started) - nanoseconds(st.st_ctim) > kTimestampSlack_ns;
    victim->last_use = cache.clock;
    victim->listing = listing;
    return listing;
}

const NameEntry* find_dos_name(const Listing& listing, const char* dos_name) {
    auto it = std::lower_bound(
        listing.entries.begin(), listing.entries.end(), dos_name,
        [](const NameEntry& e, const char* name) { return std::strcmp(e.dos_name, name) < 0; });
    if (it == listing.entries.end() || std::strcmp(it->dos_name, dos_name) != 0) return nullptr;
    return &*it;
}

const NameEntry* find_host_name(const Listing& listing, std::string_view host_name) {
    auto it = std::lower_bound(listing.by_host.begin(), listing.by_host.end(), host_name,
                               [&](uint32_t i, std::string_view name) {
                                   return std::string_view(listing.entries[i].host_name) < name;
                               });
    if (it == listing.by_host.end() || listing.entries[*it].host_name != host_name) return nullptr;
    return &listing.entries[*it];
}

void forget_listing(const std::string& host_dir) {
    for (CachedListing& slot : cache.slots) {
        if (slot.host_dir == host_dir) slot = CachedListing{};
    }
}

void forget_all_listings() {
    for (CachedListing& slot : cache.slots)
        slot = CachedListing{};
}

}  // namespace dos::detail::fs

namespace dos {

bool is_device_name(const char* name) {
    return detail::fs::device_component(name, nullptr);
}

int parse_name(const char* text, ParsedName* out) {
    out->drive = 0;
    std::memset(out->name, ' ', sizeof out->name);
    std::memset(out->extension, ' ', sizeof out->extension);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        out->drive = static_cast<uint8_t>(ascii_upper(static_cast<uint8_t>(p[0])) - 'A' + 1);
        p += 2;
    }
    auto terminator = [](char ch) {
        uint8_t c = static_cast<uint8_t>(ch);
        return c <= ' ' || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
    };
    auto field = [&](char* into, int width) {
        int i = 0;
        for (; !terminator(*p); ++p) {
            if (*p == '*') {
                while (i < width)
                    into[i++] = '?';
            } else if (i < width) {
                into[i++] = static_cast<char>(ascii_upper(static_cast<uint8_t>(*p)));
            }
        }
    };
    field(out->name, 8);
    if (*p == '.') {
        ++p;
        field(out->extension, 3);
    }
    return static_cast<int>(p - text);
}

}  // namespace dos
