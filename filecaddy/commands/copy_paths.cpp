// copy_paths.cpp -- typed DOS paths in their full form.
#include "filecaddy/commands/copy_paths.h"

#include <cstring>

#include "filecaddy/core/console.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

// Builds full DOS paths, from typed text or from a list entry. full_dos_path settles the drive,
// then has append_components add that drive's current directory, when the path is relative, and
// the typed part to the same buffer. During this the buffer holds no trailing backslash and no
// NUL; both are settled at the end.
bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Appends the components of `path` to the full path in `out` (which holds at
// least "X:"), resolving "." and "..".  `length` is the length of `out`.
bool append_components(const char* path, char* out, size_t& length) {
    const char* p = path;
    while (*p != '\0') {
        while (is_separator(*p))
            ++p;
        if (*p == '\0') break;
        const char* begin = p;
        while (*p != '\0' && !is_separator(*p))
            ++p;
        const size_t size = static_cast<size_t>(p - begin);
        if (size == 1 && begin[0] == '.') continue;
        if (size == 2 && begin[0] == '.' && begin[1] == '.') {
            // A length of 2 is the bare "X:", which stands for the root.
            if (length == 2) return false;  // above the root
            // "C:\WORK\SUB" shrinks from 11 to 8, just past the backslash, then to 7, leaving
            // "C:\WORK".
            while (out[length - 1] != '\\')
                --length;
            --length;
            continue;
        }
        // Counts the backslash before the component and the NUL still to come.
        if (length + 1 + size + 1 > kFullPathBytes) return false;
        out[length++] = '\\';
        for (size_t i = 0; i < size; ++i)
            out[length++] = dos::ascii_upper(begin[i]);
    }
    return true;
}

}  // namespace

bool full_dos_path(const char* typed, char* out) {
    int drive = dos::current_disk();
    const char* rest = typed;
    if (typed[0] != '\0' && typed[1] == ':') {
        const char letter = dos::ascii_upper(typed[0]);
        if (letter < 'A' || letter > 'Z') return false;
        drive = letter - 'A';
        rest = typed + 2;
    }
    out[0] = static_cast<char>('A' + drive);
    out[1] = ':';
    size_t length = 2;
    if (!is_separator(rest[0])) {
        char current[80] = {};
        // Drives count from 0 in `drive` but from 1 in this call, so C is 2 here and 3 there.
        if (dos::get_current_directory(drive + 1, current) < 0) return false;
        if (!append_components(current, out, length)) return false;
    }
    if (!append_components(rest, out, length)) return false;
    // Only a root is still at length 2 here, and it alone keeps a backslash.
    if (length == 2) out[length++] = '\\';
    out[length] = '\0';
    return true;
}

void entry_path(const FileEntry& entry, char* out) {
    const char* dir = directory.current_dir;
    const size_t length = std::strlen(dir);
    const bool has_backslash = length > 0 && dir[length - 1] == '\\';
    format_to(out, kFullPathBytes, "%s%s%s", dir, has_backslash ? "" : "\\", entry.name);
}

}  // namespace filecaddy
