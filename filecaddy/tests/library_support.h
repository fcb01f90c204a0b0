// library_support.h -- LBR libraries for the library-mode tests, read and
// made here from the format itself, apart from the program's code: a
// library's bytes are 128-byte records, the directory first (32-byte
// entries: status, 8 + 3 name bytes, first record and record count low
// byte first, 16 more bytes of which the first two hold a CRC-16 with
// polynomial 0x1021 and initial value 0).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy_test {

constexpr size_t kRecord = 128;

// The CRC one bit at a time, the plainest form there is.
inline uint16_t crc_of(const std::string& bytes) {
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

struct Entry {
    uint8_t status = 0xFF;
    std::string name;  // 11 bytes: name and extension, blank-padded
    uint16_t index = 0;
    uint16_t length = 0;
    std::string rest = std::string(16, '\0');

    uint16_t stored_crc() const {
        return static_cast<uint16_t>(static_cast<uint8_t>(rest[0]) | static_cast<uint8_t>(rest[1])
                                                                         << 8);
    }
};

inline uint16_t word_at(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A library's bytes read back: entry 0 first, as many entries as entry 0's
// length gives (none when the file is too short for them).
struct Library {
    std::string bytes;
    std::vector<Entry> entries;

    explicit Library(std::string file) : bytes(std::move(file)) {
        if (bytes.size() < 32) return;
        const size_t count = size_t{word_at(bytes, 14)} * 4;
        if (bytes.size() < count * 32) return;
        for (size_t i = 0; i < count; ++i) {
            const size_t at = i * 32;
            Entry e;
            e.status = static_cast<uint8_t>(bytes[at]);
            e.name = bytes.substr(at + 1, 11);
            e.index = word_at(bytes, at + 12);
            e.length = word_at(bytes, at + 14);
            e.rest = bytes.substr(at + 16, 16);
            entries.push_back(e);
        }
    }
    // The records of a member.
    std::string data(const Entry& e) const {
        return bytes.substr(e.index * kRecord, e.length * kRecord);
    }
    // The directory CRC taken with the bytes it is kept in as zero.
    uint16_t directory_crc() const {
        std::string directory = bytes.substr(0, entries.size() * 32);
        directory[16] = directory[17] = '\0';
        return crc_of(directory);
    }
    bool directory_crc_holds() const {
        return !entries.empty() && entries[0].stored_crc() == directory_crc();
    }
    // The entries of active members, in slot order.
    std::vector<Entry> active() const {
        std::vector<Entry> found;
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].status == 0x00) found.push_back(entries[i]);
        }
        return found;
    }
    // The first active entry named `name` (11 bytes), or an empty one.
    Entry member(const std::string& name) const {
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].status == 0x00 && entries[i].name == name) return entries[i];
        }
        return Entry{};
    }
};

inline Library read_library(const std::string& path) {
    return Library(test_support::read_file(path));
}

// "README.TXT" as the 11 bytes of an entry.
inline std::string fcb(const std::string& name) {
    const size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    base.resize(8, ' ');
    ext.resize(3, ' ');
    return base + ext;
}

// One slot of a library being made for a test.
struct Slot {
    uint8_t status = 0xFF;
    std::string name;  // as text ("A.TXT"), or 11 raw bytes when raw is set
    std::string data;  // the member's bytes, padded with zeros to whole records
    bool raw = false;
    bool with_crc = true;
    // When not 0: the record count written, whatever the data holds (a
    // member that runs past the end of the file).
    uint16_t claimed_length = 0;
};

// The bytes of a library of `directory_records` records with these slots
// (the rest free); members follow the directory in slot order.
inline std::string make_library_bytes(int directory_records, const std::vector<Slot>& slots) {
    const size_t count = size_t(directory_records) * 4;
    std::string directory(count * 32, '\0');
    std::string members;
    auto put_word = [&](size_t at, uint16_t value) {
        directory[at] = static_cast<char>(value & 0xFF);
        directory[at + 1] = static_cast<char>(value >> 8);
    };
    std::memset(directory.data() + 1, ' ', 11);
    put_word(14, static_cast<uint16_t>(directory_records));
    for (size_t i = 1; i < count; ++i)
        directory[i * 32] = static_cast<char>(0xFF);
    for (size_t s = 0; s < slots.size() && s + 1 < count; ++s) {
        const Slot& slot = slots[s];
        const size_t at = (s + 1) * 32;
        directory[at] = static_cast<char>(slot.status);
        if (slot.status == 0xFF) continue;
        const std::string name = slot.raw ? slot.name : fcb(slot.name);
        directory.replace(at + 1, 11, name);
        std::string data = slot.data;
        data.resize((data.size() + kRecord - 1) / kRecord * kRecord, '\0');
        const uint16_t index = static_cast<uint16_t>((count * 32 + members.size()) / kRecord);
        put_word(at + 12, index);
        put_word(at + 14, slot.claimed_length != 0 ? slot.claimed_length
                                                   : static_cast<uint16_t>(data.size() / kRecord));
        if (slot.with_crc) put_word(at + 16, crc_of(data));
        members += data;
    }
    return directory + members;
}

inline void write_library(const std::string& path, int directory_records,
                          const std::vector<Slot>& slots) {
    test_support::write_file(path, make_library_bytes(directory_records, slots));
}

// A member's bytes as the library holds them: zeros up to whole records.
inline std::string padded(std::string data) {
    data.resize((data.size() + kRecord - 1) / kRecord * kRecord, '\0');
    return data;
}

// Where the era's file `name` is (tests/support/era_fixtures.h says what a
// test does when it is missing).
inline std::string era_file(const std::string& name) {
    return test_support::era_fixture(name);
}

}  // namespace filecaddy_test
