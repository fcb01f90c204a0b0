// library.cpp -- the LBR format: directory sizes, entry names both ways,
// the names members are extracted under, the CRC.
#include "filecaddy/library/library.h"

#include <algorithm>
#include <cstring>

#include "filecaddy/codecs/stored_name.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {

// Sizes and builds the directory in memory, and converts member names between typed text, display
// text and the 11 bytes an entry stores. Name and extension are adjacent in the packed entry, so
// several routines treat them as one run. Two parsers read typed names: cvt_to_fcb lets a long
// name run on into the extension, while member_pattern rejects it. No state is kept here between
// calls.
int entries_for_slots(int slots) {
    // The 1 is entry 0, and adding 3 before dividing rounds up: 3 slots give 4 entries, 4 give 8.
    // 256 slots would give 260, so the cap leaves 255 usable.
    return std::min(kMaxLibraryEntries,
                    (slots + 1 + kEntriesPerRecord - 1) / kEntriesPerRecord * kEntriesPerRecord);
}

void init_library_directory(LibraryState& lib, int slots) {
    lib.lib_entry_count = static_cast<uint16_t>(entries_for_slots(slots));
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        lib.lib_directory[i] = LibraryEntry{};
        lib.lib_directory[i].status = kFreeSlot;
    }
    LibraryEntry& self = lib.lib_directory[0];
    self.status = kActiveMember;
    self.index = 0;
    self.length = static_cast<uint16_t>(lib.lib_entry_count / kEntriesPerRecord);
}

void set_active_member(LibraryEntry& entry, const char fcb[11], uint32_t index, uint32_t length,
                       uint16_t crc) {
    // The entry is cleared before the name is copied, so `fcb` must not point into it.
    entry = LibraryEntry{};
    entry.status = kActiveMember;
    std::memcpy(entry.name, fcb, sizeof entry.name + sizeof entry.ext);
    entry.index = static_cast<uint16_t>(index);
    entry.length = static_cast<uint16_t>(length);
    // Low byte first: 0x1234 is stored as 34 12.
    entry.rest[0] = static_cast<uint8_t>(crc & 0xFF);
    entry.rest[1] = static_cast<uint8_t>(crc >> 8);
}

MemberName member_text_name(const LibraryEntry& entry) {
    MemberName name{};
    if (entry.name[0] == '\0') return name;
    size_t n = 0;
    for (size_t i = 0; i < sizeof entry.name && entry.name[i] != ' ' && entry.name[i] != '\0'; ++i)
        name.text[n++] = dos::ascii_upper(entry.name[i]);
    // At most 8 + 1 + 3 characters are written, so the zeroed last byte still ends the text.
    name.text[n++] = '.';
    for (size_t i = 0; i < sizeof entry.ext && entry.ext[i] != ' ' && entry.ext[i] != '\0'; ++i)
        name.text[n++] = dos::ascii_upper(entry.ext[i]);
    return name;
}

int cvt_to_fcb(const char* text, char fcb[11]) {
    int invalid = 0;
    const char* p = text;
    for (int i = 0; i < 8; ++i) {
        if (*p == '\0' || *p == '.') {
            // `p` stays on the dot or terminator, so every remaining position becomes blank; '*'
            // repeats '?' the same way.
            fcb[i] = ' ';
        } else if (*p == '*') {
            fcb[i] = '?';
        } else {
            fcb[i] = dos::ascii_upper(*p++);
        }
    }
    if (*p == '*') ++p;
    if (*p == '.') ++p;
    for (int i = 8; i < 11; ++i) {
        if (*p == '\0') {
            fcb[i] = ' ';
        } else if (*p == '*') {
            fcb[i] = '?';
        } else if (*p == '.') {
            // `p` does not move past this dot, so each position left counts: "A.B.C" returns 2.
            ++invalid;
        } else {
            fcb[i] = dos::ascii_upper(*p++);
        }
    }
    return invalid;
}

namespace {

// Fills `field` (`size` positions) from `text` up to `end`: each character
// upper-cased, '*' making the rest of the field '?', blanks after.  False
// when the text is longer than the field.
bool fill_field(const char* text, const char* end, char* field, size_t size) {
    size_t i = 0;
    for (const char* p = text; p != end; ++p) {
        if (*p == '*') {
            // Tested before the length, so a '*' after a full field is accepted; text after it
            // within the part is ignored.
            while (i < size)
                field[i++] = '?';
            return true;
        }
        if (i == size) return false;
        field[i++] = dos::ascii_upper(*p);
    }
    while (i < size)
        field[i++] = ' ';
    return true;
}

}  // namespace

MemberPattern member_pattern(const char* text) {
    MemberPattern pattern{};
    const char* dot = std::strchr(text, '.');
    const char* end = text + std::strlen(text);
    const char* ext = dot == nullptr ? end : dot + 1;
    // A failure can leave `fcb` partly filled, so `possible` must be checked first.
    pattern.possible = std::strchr(ext, '.') == nullptr &&
                       fill_field(text, dot == nullptr ? end : dot, pattern.fcb, 8) &&
                       fill_field(ext, end, pattern.fcb + 8, 3);
    return pattern;
}

bool member_name_fits(const LibraryEntry& entry, const MemberPattern& pattern) {
    if (!pattern.possible) return false;
    const char* stored[2] = {entry.name, entry.ext};
    const size_t sizes[2] = {sizeof entry.name, sizeof entry.ext};
    const char* wanted = pattern.fcb;
    for (int part = 0; part < 2; ++part) {
        bool ended = false;
        for (size_t i = 0; i < sizes[part]; ++i, ++wanted) {
            const char c = stored[part][i];
            // Once ended, the rest of the part compares as blank, whatever bytes are stored there;
            // '?' matches those blanks too.
            ended = ended || c == ' ' || c == '\0';
            if (*wanted != '?' && *wanted != (ended ? ' ' : dos::ascii_upper(c))) return false;
        }
    }
    return true;
}

bool member_file_name(const LibraryEntry& entry, char out[13]) {
    return codecs::usable_name(std::string_view(entry.name, sizeof entry.name + sizeof entry.ext),
                               codecs::StoredIn::kLibraryDirectory, out);
}

uint16_t directory_crc(const LibraryEntry* directory, int records) {
    // Zeroing a copy leaves the caller's stored CRC intact.
    LibraryEntry self = directory[0];
    self.rest[0] = 0;
    self.rest[1] = 0;
    uint16_t crc = crc16_update(0, reinterpret_cast<const uint8_t*>(&self), sizeof self);
    // Continues from entry 1, so `records` must be at least 1; one record adds 96 bytes.
    return crc16_update(crc, reinterpret_cast<const uint8_t*>(directory + 1),
                        sizeof(LibraryEntry) * (records * kEntriesPerRecord - 1));
}

}  // namespace filecaddy
