// stored_name.cpp -- the stored-name rule (see stored_name.h).
#include "filecaddy/codecs/stored_name.h"

#include <cstring>

namespace filecaddy::codecs {
namespace {

constexpr size_t kNameChars = 8;
constexpr size_t kExtensionChars = 3;

// Names DOS takes for devices whatever their extension: a file given one
// would send its bytes to a printer or a port.
constexpr const char* kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                    "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// Characters DOS refuses in a name, besides control characters and 0x7F.
constexpr char kRefused[] = "\"*+,./:;<=>?[\\]| ";

char dos_char(char stored) {
    unsigned char c = static_cast<unsigned char>(stored) & 0x7F;
    if (c < 0x20 || c == 0x7F || std::strchr(kRefused, c) != nullptr) return '_';
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return static_cast<char>(c);
}

bool is_blank(char c) {
    return (static_cast<unsigned char>(c) & 0x7F) == ' ';
}

// `part` without the blanks that pad it on either side.
std::string_view unpadded(std::string_view part) {
    while (!part.empty() && is_blank(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && is_blank(part.back()))
        part.remove_suffix(1);
    return part;
}

bool names_device(const char* name, size_t length) {
    for (const char* device : kDevices) {
        if (std::strlen(device) == length && std::memcmp(device, name, length) == 0) return true;
    }
    return false;
}

// The name and extension parts, each as stored, made one DOS name.
bool dos_name(std::string_view name, std::string_view extension, char* out) {
    name = unpadded(name);
    extension = unpadded(extension);
    out[0] = '\0';
    if (name.empty()) return false;
    // Dots alone name a directory, never a file.
    if (name.find_first_not_of('.') == std::string_view::npos &&
        extension.find_first_not_of('.') == std::string_view::npos) {
        return false;
    }
    size_t n = 0;
    for (size_t i = 0; i < name.size() && n < kNameChars; ++i)
        out[n++] = dos_char(name[i]);
    if (names_device(out, n)) out[n++] = '_';
    if (!extension.empty()) {
        out[n++] = '.';
        for (size_t i = 0; i < extension.size() && i < kExtensionChars; ++i)
            out[n++] = dos_char(extension[i]);
    }
    out[n] = '\0';
    return true;
}

bool ends_name(char c) {
    return c == '[' || c == '\x01';
}

bool separates(char c) {
    c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
    return c == '\\' || c == ':';
}

// A compressed file's name field: the last part of its path, split at the
// dot of the extension (the first dot after the part's first character),
// without what follows the extension.
bool compressed_name(std::string_view stored, char* out) {
    size_t part = 0;
    size_t dot = std::string_view::npos;
    size_t end = stored.size();
    for (size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        if (separates(c)) {
            part = i + 1;
            dot = std::string_view::npos;
            continue;
        }
        if (dot == std::string_view::npos) {
            if (ends_name(c)) {
                end = i;
                break;
            }
            if ((static_cast<unsigned char>(c) & 0x7F) == '.' && i > part) dot = i;
            continue;
        }
        if (is_blank(c) || ends_name(c) || i - dot > kExtensionChars) {
            end = i;
            break;
        }
    }
    if (dot == std::string_view::npos) return dos_name(stored.substr(part, end - part), {}, out);
    return dos_name(stored.substr(part, dot - part), stored.substr(dot + 1, end - dot - 1), out);
}

}  // namespace

bool usable_name(std::string_view stored, StoredIn where, char out[kUsableNameBytes]) {
    if (where == StoredIn::kCompressedFile) return compressed_name(stored, out);
    return dos_name(stored.substr(0, kNameChars),
                    stored.substr(stored.size() < kNameChars ? stored.size() : kNameChars), out);
}

}  // namespace filecaddy::codecs
