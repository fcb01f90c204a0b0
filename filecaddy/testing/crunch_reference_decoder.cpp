// crunch_reference_decoder.cpp -- crunched files decoded as the format reads:
// every code gathered bit by bit, every string kept whole in a dictionary,
// the whole LZW output kept before the repeat bytes are expanded.
#include <vector>

#include "filecaddy/testing/crunch_testing.h"

namespace filecaddy::crunch::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Crunched files are decoded in two passes: reference_uncrunch() checks the header and lets
// decode_old() or decode_new() turn the codes into bytes, then expand_repeats() turns those into
// the plain text. Both decoders read through one Bits, whose position afterwards shows where the
// stored sum begins. They return true only at an end code; on damage they return false, and what
// was decoded up to then is still expanded and summed.
struct Bits {
    const std::string& file;
    size_t bit;

    // take() reads the file without a check of its own, so each call needs this one first.
    bool has(int width) const { return bit + static_cast<size_t>(width) <= file.size() * 8; }
    // The highest bit comes first: from bytes 0x12 0x34, a width of 12 gives 0x123, and the next
    // whole byte is then number 2.
    int take(int width) {
        int value = 0;
        for (int i = 0; i < width; ++i, ++bit) {
            int byte = static_cast<unsigned char>(file[bit / 8]);
            value = value * 2 + ((byte >> (7 - bit % 8)) & 1);
        }
        return value;
    }
    size_t next_byte_boundary() const { return (bit + 7) / 8; }
};

// ---- the old version: positions by hashing

struct OldTable {
    struct Entry {
        bool used = false;
        int next = 0;
        Bytes text;
    };
    std::vector<Entry> entries = std::vector<Entry>(4096);
    int used = 0;

    static int hash(int predecessor, int byte) {
        // Predecessor and byte added in 16 bits (the predecessor of a single
        // byte is 0xFFFF), bit 11 set, squared; bits 6 to 17 of the square.
        uint32_t sum = static_cast<uint16_t>(predecessor + byte);
        sum |= 0x800;
        uint32_t square = sum * sum;
        return static_cast<int>((square / 64) % 4096);
    }

    // Where (predecessor, byte) goes; `link` extends the collision chain.
    int where(int predecessor, int byte, bool link) {
        // A taken first place leads to the end of its chain, then to the first free entry from 101
        // further on. Bytes 0x02 and 0x41 both hash to 64, so 0x41, made later, goes to 165. The
        // search ends only if an entry is free, so callers check that the table is not full.
        int first = hash(predecessor, byte);
        if (!entries[first].used) return first;
        int tail = first;
        while (entries[tail].next != 0)
            tail = entries[tail].next;
        int free = (tail + 101) % 4096;
        while (entries[free].used)
            free = (free + 1) % 4096;
        if (link) entries[tail].next = free;
        return free;
    }

    void make(int predecessor, int byte, Bytes text) {
        int at = where(predecessor, byte, true);
        entries[at].used = true;
        entries[at].text = std::move(text);
        ++used;
    }
};

bool decode_old(Bits& bits, Bytes& out) {
    OldTable table;
    // Code 0 ends the data, so its entry is taken before the single bytes are made. Byte 0x01,
    // which hashes to 0, therefore goes to 101.
    table.entries[0].used = true;
    table.used = 1;
    for (int byte = 0; byte < 256; ++byte)
        table.make(0xFFFF, byte, Bytes{static_cast<uint8_t>(byte)});
    if (!bits.has(12)) return false;
    int code = bits.take(12);
    if (code == 0) return true;
    if (!table.entries[code].used) return false;
    Bytes previous = table.entries[code].text;
    int old = code;
    out.insert(out.end(), previous.begin(), previous.end());
    while (true) {
        if (!bits.has(12)) return false;
        code = bits.take(12);
        if (code == 0) return true;
        Bytes text;
        if (table.entries[code].used) {
            text = table.entries[code].text;
        } else {
            // A code without an entry can only name the string about to be made: the previous one
            // plus its own first byte, as `ab` gives `aba`. It is accepted only if that string
            // would land at this very code; the trial leaves the chains unlinked, as make() links
            // them below.
            if (table.used == 4096 || table.where(old, previous[0], false) != code) return false;
            text = previous;
            text.push_back(previous[0]);
        }
        // A full table stays as it is, and codes go on being looked up in it.
        if (table.used < 4096) {
            Bytes made = previous;
            made.push_back(text[0]);
            table.make(old, text[0], std::move(made));
        }
        out.insert(out.end(), text.begin(), text.end());
        previous = std::move(text);
        old = code;
    }
}

// ---- the new version: codes in order, the cruncher's hash table followed

struct NewTable {
    std::vector<Bytes> text = std::vector<Bytes>(4096);
    std::vector<int> prefix = std::vector<int>(4096, -1);
    std::vector<int> last = std::vector<int>(4096, -1);
    std::vector<bool> sent = std::vector<bool>(4096, false);
    std::vector<int> slots = std::vector<int>(5003, -1);
    // Strings are numbered from 260, since 256 to 259 are control codes.
    int next = 260;

    NewTable() {
        for (int byte = 0; byte < 256; ++byte)
            text[byte] = Bytes{static_cast<uint8_t>(byte)};
    }

    // The slots a string of (prefix, byte) looks at: its hash, then steps
    // back by the hash's distance from the table's end.
    static std::vector<int> chain_start(int p, int byte) {
        // Stepping back by 5003 - start is the same as stepping on by start, modulo 5003. For byte
        // 0x61 after code 0x62 the start is 1650 and the step 3353, so the slots are 1650, 3300,
        // 4950, 1597 and so on.
        int start = ((byte * 16) ^ p) % 5003;
        int step = start == 0 ? 1 : 5003 - start;
        return {start, step};
    }

    void make(int p, int byte) {
        int code = next++;
        text[code] = text[p];
        text[code].push_back(static_cast<uint8_t>(byte));
        prefix[code] = p;
        last[code] = byte;
        sent[code] = false;
        std::vector<int> c = chain_start(p, byte);
        int at = c[0];
        // Codes 260 to 4095 fill at most 3836 of the 5003 slots, and 5003 is prime, so the walk
        // meets a free slot.
        while (slots[at] >= 0)
            at = ((at - c[1]) % 5003 + 5003) % 5003;
        slots[at] = code;
    }

    void take_over(int p, int byte) {
        std::vector<int> c = chain_start(p, byte);
        for (int at = c[0]; slots[at] >= 0; at = ((at - c[1]) % 5003 + 5003) % 5003) {
            int code = slots[at];
            // With all codes given out, a new string replaces the first one on its chain that was
            // never sent. If there is none before a free slot, the table does not change. The
            // prefix `p` has itself been sent, so it cannot be the one replaced.
            if (sent[code]) continue;
            text[code] = text[p];
            text[code].push_back(static_cast<uint8_t>(byte));
            prefix[code] = p;
            last[code] = byte;
            return;
        }
    }
};

bool decode_new(Bits& bits, Bytes& out) {
    NewTable table;
    int width = 9;
    int old = -1;
    while (true) {
        if (!bits.has(width)) return false;
        int code = bits.take(width);
        if (code == 256) return true;
        if (code == 257) {
            table = NewTable();
            width = 9;
            old = -1;
            continue;
        }
        if (code == 258 || code == 259) continue;
        bool known = code < 256 || (code >= 260 && !table.text[code].empty());
        // The first code, at the start or after a reset, has no predecessor, so it makes no string
        // and must already be known.
        if (old < 0) {
            if (!known) return false;
        } else if (table.next < 4096) {
            if (known) {
                table.make(old, table.text[code][0]);
            } else if (code == table.next) {
                // The code names the string being made, so it is made from the old string and that
                // string's first byte; its text then exists for the output below.
                table.make(old, table.text[old][0]);
            } else {
                return false;
            }
        } else {
            if (!known) return false;
            table.take_over(old, table.text[code][0]);
        }
        out.insert(out.end(), table.text[code].begin(), table.text[code].end());
        table.sent[code] = true;
        old = code;
        // The width grows one code early: at 9 bits, once `next` is 511 rather than 512. One step
        // is enough, since each code makes at most one string.
        if (table.next + 1 >= (1 << width) && width < 12) ++width;
    }
}

// ---- the repeat bytes

std::string expand_repeats(const Bytes& coded) {
    std::string plain;
    uint8_t before = 0;
    for (size_t i = 0; i < coded.size(); ++i) {
        if (coded[i] != 0x90) {
            before = coded[i];
            plain.push_back(static_cast<char>(before));
            continue;
        }
        // A repeat mark with no count after it, at the end of the data, gives nothing.
        if (i + 1 == coded.size()) break;
        int count = coded[++i];
        if (count == 0) {
            before = 0x90;
            plain.push_back(static_cast<char>(0x90));
        } else {
            // The count includes the byte already put out: `a` 0x90 4 gives `aaaa`, and a count of
            // 1 adds nothing.
            plain.append(static_cast<size_t>(count - 1), static_cast<char>(before));
        }
    }
    return plain;
}

}  // namespace

ReferenceResult reference_uncrunch(const std::string& file) {
    ReferenceResult result;
    if (file.size() < 2 || static_cast<uint8_t>(file[0]) != 0x76 ||
        static_cast<uint8_t>(file[1]) != 0xFE) {
        return result;
    }
    // The name field ends at a NUL, but not inside the 15 bytes of date
    // stamps that byte 0x01 begins.
    size_t stamps = file.find('\x01', 2);
    size_t nul = file.find('\0', 2);
    // The 15 stamp bytes follow the 0x01, so the search goes on 16 places after it; a zero among
    // the stamps would otherwise cut the name short.
    if (stamps != std::string::npos && stamps < nul) nul = file.find('\0', stamps + 16);
    if (nul == std::string::npos || nul + 5 > file.size()) return result;
    result.stored_name = file.substr(2, nul - 2);
    int significant = static_cast<uint8_t>(file[nul + 2]) >> 4;
    bool checksum_follows = file[nul + 3] == 0;
    if (significant != 1 && significant != 2) return result;
    result.header_ok = true;
    Bits bits{file, (nul + 5) * 8};
    Bytes coded;
    bool ended = significant == 1 ? decode_old(bits, coded) : decode_new(bits, coded);
    result.damaged = !ended;
    result.plain = expand_repeats(coded);
    for (char c : result.plain)
        result.checksum = static_cast<uint16_t>(result.checksum + static_cast<uint8_t>(c));
    size_t at = bits.next_byte_boundary();
    // The sum is stored low byte first, and is read only after a proper end code and if both bytes
    // are there.
    if (ended && checksum_follows && at + 2 <= file.size()) {
        result.checksum_read = true;
        result.stored_checksum = static_cast<uint16_t>(static_cast<uint8_t>(file[at]) |
                                                       static_cast<uint8_t>(file[at + 1]) << 8);
    }
    return result;
}

}  // namespace filecaddy::crunch::testing
