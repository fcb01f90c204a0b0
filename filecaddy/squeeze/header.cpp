// header.cpp -- reading and checking the head of a squeezed file.
#include "filecaddy/squeeze/header.h"

#include <cstring>

#include "platform/ascii.h"

namespace filecaddy::squeeze {
namespace {

// A little-endian word, or -1 when the input ends first.
int32_t read_word(BlockReader& input) {
    int low = input.next();
    if (low < 0) return -1;
    int high = input.next();
    if (high < 0) return -1;
    return low | (high << 8);
}

// Characters DOS does not accept in a file name, besides control characters
// and the separators that split the stored name.
constexpr char kRefused[] = "*?\"<>|+=;,[] ";

// Names DOS takes for devices whatever their extension: writing to one would
// send the plain bytes to a printer or a port instead of a file.
constexpr const char* kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                    "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool is_separator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

bool names_device(const char* name, size_t length) {
    size_t base = 0;
    while (base < length && name[base] != '.')
        ++base;
    for (const char* device : kDevices) {
        size_t device_length = std::strlen(device);
        if (device_length != base) continue;
        bool same = true;
        for (size_t i = 0; i < base && same; ++i) {
            same = dos::ascii_upper(name[i]) == device[i];
        }
        if (same) return true;
    }
    return false;
}

bool refused_in_names(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr(kRefused, c) != nullptr;
}

// Makes one component of a stored name (bit 7 already cleared) into a DOS
// name in `out`: upper case, each character DOS refuses made '_', the first
// dot after something else kept as the dot of the extension and every other
// dot made '_', the name cut to 8 characters and the extension to 3.  False
// when it leaves no usable name: a component of dots alone (a directory
// reference, never a file) or a device.
bool usable_component(const char* name, size_t length, char* out) {
    bool only_dots = true;
    for (size_t i = 0; i < length; ++i)
        only_dots = only_dots && name[i] == '.';
    if (length == 0 || only_dots) return false;
    size_t n = 0;
    size_t base = 0;
    size_t extension = 0;
    bool in_extension = false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '.' && !in_extension && base > 0) {
            in_extension = true;
            continue;
        }
        if (c == '.' || refused_in_names(c)) c = '_';
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        size_t& count = in_extension ? extension : base;
        if (count == (in_extension ? 3u : 8u)) continue;
        if (in_extension && extension == 0) out[n++] = '.';
        out[n++] = static_cast<char>(c);
        ++count;
    }
    out[n] = '\0';
    return !names_device(out, n);
}

}  // namespace

bool plain_output_name(const char* stored, char* out) {
    out[0] = '\0';
    // CP/M keeps file attributes in bit 7 of the name's characters.
    char name[kStoredNameSize];
    size_t total = 0;
    for (; stored[total] != '\0' && total + 1 < sizeof name; ++total)
        name[total] = static_cast<char>(stored[total] & 0x7F);
    name[total] = '\0';
    size_t end = total;
    // Walk the components from the last one back to the first.
    while (true) {
        size_t begin = end;
        while (begin > 0 && !is_separator(name[begin - 1]))
            --begin;
        // What stands before a colon names a drive, not a file.
        bool names_drive = end < total && name[end] == ':';
        if (!names_drive && usable_component(name + begin, end - begin, out)) return true;
        if (begin == 0) {
            out[0] = '\0';
            return false;
        }
        end = begin - 1;
    }
}

HeaderStatus read_header(BlockReader& input, SqueezedHeader& header, DecodeTree& tree) {
    header.checksum = 0;
    header.stored_name[0] = '\0';
    header.output_name[0] = '\0';
    tree.node_count = 0;
    tree.child[0][0] = tree.child[0][1] = static_cast<int16_t>(-(kEndSymbol + 1));

    if (read_word(input) != kSignature) return HeaderStatus::kNotSqueezed;
    int32_t checksum = read_word(input);
    if (checksum < 0) return HeaderStatus::kNotSqueezed;
    header.checksum = static_cast<uint16_t>(checksum);

    int length = 0;
    while (true) {
        int c = input.next();
        if (c < 0 || length == kStoredNameSize) {
            header.stored_name[0] = '\0';
            return HeaderStatus::kNotSqueezed;
        }
        header.stored_name[length++] = static_cast<char>(c);
        if (c == 0) break;
    }
    if (!plain_output_name(header.stored_name, header.output_name)) {
        return HeaderStatus::kNoUsableName;
    }

    int32_t count = read_word(input);
    if (count < 0) return HeaderStatus::kBadTree;
    int node_count = static_cast<int16_t>(count);
    if (node_count < 0 || node_count > kMaxNodes) return HeaderStatus::kBadTree;

    for (int k = 0; k < node_count; ++k) {
        for (int side = 0; side < 2; ++side) {
            int32_t word = read_word(input);
            if (word < 0) return HeaderStatus::kBadTree;
            int child = static_cast<int16_t>(word);
            if (child >= node_count || child < -(kEndSymbol + 1)) return HeaderStatus::kBadTree;
            tree.child[k][side] = static_cast<int16_t>(child);
        }
    }
    tree.node_count = node_count;
    return HeaderStatus::kOk;
}

}  // namespace filecaddy::squeeze
