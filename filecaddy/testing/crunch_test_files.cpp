// crunch_test_files.cpp -- crunched files of the new version made for the
// tests: codes packed at the widths the format reads them, and a small
// encoder for inputs that leave the table room.
#include <map>
#include <utility>

#include "filecaddy/testing/crunch_testing.h"

namespace filecaddy::crunch::testing {

// Builds crunched test files in memory, from plain text down to packed bytes. crunch_new sums the
// plain bytes, has new_version_codes turn them into repeat coded LZW codes, and hands these to
// new_crunched_file, which writes header, codes and trailer. The packer keeps no table: it counts
// codes to know when the width grows, so its count must stay in step with the encoder, which also
// numbers its strings from 260.
std::string new_crunched_file(const std::string& name, const std::vector<int>& codes,
                              const std::string& trailer, uint8_t error_detection) {
    std::string file = "\x76\xFE" + name;
    file.push_back('\0');
    file += std::string{'\x20', '\x20', static_cast<char>(error_detection), '\x00'};
    uint64_t pending = 0;
    int pending_bits = 0;
    int next = 260;
    int width = 9;
    bool first = true;
    for (int code : codes) {
        pending = pending << width | static_cast<uint64_t>(code);
        pending_bits += width;
        while (pending_bits >= 8) {
            file.push_back(static_cast<char>(pending >> (pending_bits - 8)));
            pending_bits -= 8;
        }
        if (code == 256) break;
        if (code == 257) {
            next = 260;
            width = 9;
            // After a reset the next code again adds no string, as it has no code before it to
            // extend.
            first = true;
            continue;
        }
        if (code == 258 || code == 259) continue;
        if (!first && next < 4096) ++next;
        first = false;
        // Widens one string early: next is 260 after the first code and 511 after the 252nd, so
        // the 253rd is the first of 10 bits.
        if (next + 1 >= (1 << width) && width < 12) ++width;
    }
    if (pending_bits > 0) file.push_back(static_cast<char>(pending << (8 - pending_bits)));
    return file + trailer;
}

std::vector<int> new_version_codes(const std::string& plain) {
    std::string coded;
    for (size_t i = 0; i < plain.size();) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        if (c == 0x90) {
            coded += "\x90";
            coded.push_back('\0');
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < plain.size() && plain[i + run] == plain[i] && run < 255)
            ++run;
        coded.push_back(static_cast<char>(c));
        // A pair stays two bytes, since the coded form would take three.
        if (run == 2) coded.push_back(static_cast<char>(c));
        if (run >= 3) {
            coded.push_back('\x90');
            coded.push_back(static_cast<char>(run));
        }
        i += run;
    }
    std::map<std::pair<int, int>, int> strings;
    std::vector<int> codes;
    int next = 260;
    int current = -1;
    for (unsigned char c : coded) {
        if (current < 0) {
            current = c;
            continue;
        }
        auto found = strings.find({current, c});
        if (found != strings.end()) {
            current = found->second;
            continue;
        }
        // The coded bytes abab give 97, 98, 260, 256: ab became string 260 when 97 was put out.
        codes.push_back(current);
        if (next < 4096) strings[{current, c}] = next++;
        current = c;
    }
    if (current >= 0) codes.push_back(current);
    codes.push_back(256);
    return codes;
}

std::string crunch_new(const std::string& plain, const std::string& name) {
    // The sum is over the plain bytes, before repeat coding, and wraps at 16 bits.
    uint16_t sum = 0;
    for (char c : plain)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    std::string trailer{static_cast<char>(sum & 0xFF), static_cast<char>(sum >> 8)};
    return new_crunched_file(name, new_version_codes(plain), trailer + "\x1A\x1A");
}

}  // namespace filecaddy::crunch::testing
