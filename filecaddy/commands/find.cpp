// find.cpp -- the F, G and H commands: find a file in the list, find it again, hunt for it through
// the directory tree.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/tree_walk.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

constexpr int kPatternChars = 12;

struct FindState {
    // The pattern of the last F, in the pattern form; empty at start, when
    // it matches every name.
    char pattern[kPatternChars + 1];
};
FindState find_state;

bool name_fits(const char* name, const char* pattern) {
    return match_wildcard(name, pattern) || std::strncmp(name, pattern, std::strlen(pattern)) == 0;
}

// The first entry after the pointer, wrapping round to the one before it,
// that fits the find pattern becomes the pointer entry.
void find_next() {
    const int count = file_table.count;
    for (int step = 1; step < count; ++step) {
        const int index = (file_table.pointer + step) % count;
        if (name_fits(file_table.entries[index].name, find_state.pattern)) {
            file_table.pointer = static_cast<int16_t>(index);
            return;
        }
    }
}

}  // namespace

void find_file(uint8_t) {
    put_text("\n\nFile To Find Or Wildcard:  ");
    read_line(find_state.pattern, kPatternChars);
    put_text("\n\n");
    expand_wildcard(find_state.pattern);
    if (find_state.pattern[0] != '\0') find_next();
}

void find_file_again(uint8_t) {
    find_next();
}

void hunt_file(uint8_t) {
    put_text("\n\nEnter Name Of File Or Wildcard To Hunt: ");
    // The hunt pattern lives in the search pattern until the next read of
    // the directory sets that afresh.
    char* pattern = directory.search_pattern;
    if (read_line(pattern, kPatternChars) == 0) return;
    expand_wildcard(pattern);
    put_text("\nHunt For File(s) On Which DRIVE:");
    const uint8_t drive = read_key();
    if (drive < 'A' || drive > 'Z') return;
    put_text("\n\n");
    walk_state.stopped = false;
    walk_state.found = false;
    const char root[3] = {static_cast<char>(drive), ':', '\0'};
    walk_tree(root, false, true);
    if (!walk_state.found) show_alert("File Not Found.");
}

}  // namespace filecaddy
