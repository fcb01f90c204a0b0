// typed_answers.cpp -- what library mode makes of typed answers: paths below
// the logged directory, slot numbers, and the tests whether a path is a
// directory or names anything at all.
#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/shell/library_mode.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {

// Turns typed answers into paths and numbers, and probes paths through DOS. An answer with a colon
// second is taken as it stands; anything else, even one starting with a backslash, goes behind the
// logged directory. The length check makes a path cut to fit the buffer return false.
bool typed_path(const char* typed, char* out) {
    size_t length;
    if (typed[0] != '\0' && typed[1] == ':') {
        length = format_to(out, kLibraryPathBytes, "%s", typed);
        return length == std::strlen(typed);
    }
    const char* dir = directory.current_dir;
    const size_t dir_length = std::strlen(dir);
    const bool backslash = dir_length > 0 && dir[dir_length - 1] == '\\';
    length = format_to(out, kLibraryPathBytes, "%s%s%s", dir, backslash ? "" : "\\", typed);
    return length == dir_length + (backslash ? 0 : 1) + std::strlen(typed);
}

bool end_with_backslash(char* path, size_t size) {
    const size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\\') return true;
    // Room is needed for the backslash and the terminating NUL.
    if (length + 2 > size) return false;
    path[length] = '\\';
    path[length + 1] = '\0';
    return true;
}

int typed_number(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '+')
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int value = 0;
    // The bound stops overflow: 1234567 ends as 123456, and no result exceeds 999999. Text without
    // digits gives 0.
    for (; *p >= '0' && *p <= '9' && value < 100000; ++p)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

bool is_directory_path(const char* path) {
    int drive = dos::current_disk();
    if (path[0] != '\0' && path[1] == ':') {
        const char letter = dos::ascii_upper(path[0]);
        if (letter < 'A' || letter > 'Z') return false;
        drive = letter - 'A';
    }
    // "X:\" and the drive's directory, to change back to afterwards.
    char saved[4 + kCurrentDirBytes] = {static_cast<char>('A' + drive), ':', '\\'};
    // The DOS call counts drives from 1, while drive counts from 0 for A.
    if (dos::get_current_directory(drive + 1, saved + 3) < 0) return false;
    // Changing to the path is the test itself, so the drive's directory must be put back
    // afterwards.
    if (dos::change_directory(path) < 0) return false;
    dos::change_directory(saved);
    return true;
}

bool path_exists(const char* path) {
    constexpr uint16_t kAnyEntry = 0x3F;
    dos::SearchRecord record;
    dos::set_search_record(&record);
    const bool found = dos::find_first(path, kAnyEntry) == 0;
    // DOS must not keep pointing at the local record once this returns.
    dos::set_search_record(&directory.search_record);
    return found;
}

}  // namespace filecaddy
